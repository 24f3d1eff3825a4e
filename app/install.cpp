#include "app/install.h"

#include <algorithm>
#include <cassert>

#include "app/disk_texts.h"
#include "app/install_backup.h"
#include "app/install_checks.h"
#include "app/install_compose.h"
#include "app/refresh.h"
#include "app/track_zero_commands.h"
#include "trackzero/track_zero.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {
namespace {

constexpr int kFullPrimaryTable = 11;

size_t FocusedIndex(const TListState& list, size_t count) {
  return std::min(static_cast<size_t>(std::max(list.Focused, 0)), count - 1);
}

// Moves the focused slot of `from` to the end of `to`; both lists then focus their first line.
void MoveFocusedSlot(std::vector<int>& from, TListState& fromList, std::vector<int>& to,
                     TListState& toList) {
  const size_t i = FocusedIndex(fromList, from.size());
  to.push_back(from[i]);
  from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
  fromList.Focused = 0;
  toList.Focused = 0;
}

// Extended partitions, dummies and unused slots are no partitions to boot.
bool Bootable(uint8_t type) {
  return type != kTypeExtended && type != kTypeDummy && type != kTypeUnused;
}

TLineList SlotLines(const TTables& tables, const std::vector<int>& slots) {
  TLineList lines;
  for (int d : slots) lines.push_back(BootSlotLine(tables.BootSlot(d)));
  return lines;
}

}  // namespace

TInstallBehaviour::TInstallBehaviour(TProgramState& state, TPrompts& prompts)
    : BootSlots{1, 2, 3, 4},
      state_(state),
      prompts_(prompts),
      diskManager_(state.Tables.Manager()) {
  ShowLists();
}

void TInstallBehaviour::ShowLists() {
  BootSlotList.Lines = SlotLines(state_.Tables, BootSlots);
  ChosenList.Lines = SlotLines(state_.Tables, ChosenSlots);
}

void TInstallBehaviour::MoveRight() {
  if (BootSlots.empty()) return;
  const int d = BootSlots[FocusedIndex(BootSlotList, BootSlots.size())];
  if (!Bootable(state_.Tables.BootSlot(d).SysType)) {
    prompts_.MessageBox("That makes no sense!", TMessageKind::Error, TButtons::Ok);
    return;
  }
  MoveFocusedSlot(BootSlots, BootSlotList, ChosenSlots, ChosenList);
  ShowLists();
}

void TInstallBehaviour::MoveLeft() {
  if (ChosenSlots.empty()) return;
  MoveFocusedSlot(ChosenSlots, ChosenList, BootSlots, BootSlotList);
  ShowLists();
}

TDialogOutcome TInstallBehaviour::Ok() {
  if (ChosenSlots.empty()) {
    // Nothing moved: while some partition could still be moved the user has a choice to make;
    // a disk without any gets told why nothing happens and what to do.
    if (!state_.Installed && !HasMovablePartition())
      prompts_.MessageBox(kNothingToInstallText, TMessageKind::Information, TButtons::Ok);
    return TDialogOutcome::StayOpen;
  }
  return state_.Installed ? OkInstalled() : OkNotInstalled();
}

bool TInstallBehaviour::MayCancel() {
  // Ok on an installed disk leaves the boot manager as it is: nothing moved would be lost.
  if (state_.Installed || ChosenSlots.empty()) return true;
  return prompts_.MessageBox(kInstallUnsavedText, TMessageKind::Confirmation,
                             TButtons::YesNoCancel) == TAnswer::Yes;
}

bool TInstallBehaviour::HasMovablePartition() const {
  return std::ranges::any_of(BootSlots,
                             [this](int d) { return Bootable(state_.Tables.BootSlot(d).SysType); });
}

TDialogOutcome TInstallBehaviour::OkInstalled() {
  // The installed boot manager is left as it is; the closing steps show the disk again.
  if (state_.Tables.PrimaryCount() >= kFullPrimaryTable)
    prompts_.MessageBox("Primary partitiontable is full!", TMessageKind::Information, TButtons::Ok);
  return TDialogOutcome::Close;
}

TDialogOutcome TInstallBehaviour::OkNotInstalled() {
  // Everything that can refuse comes before the backup file and the question, so that a
  // refused installation leaves the disk and the file system as they were.
  if (!state_.TrackZeroReadOk) {
    Error(
        "Track 0 could not be read from the disk, so what it holds is not known and cannot be "
        "saved. Nothing was written.");
    return TDialogOutcome::StayOpen;
  }
  if (const std::string why = InstallRefusal(state_.Geometry, state_.Tables.MasterBoot());
      !why.empty()) {
    Error(why);
    return TDialogOutcome::StayOpen;
  }
  TMasterBoot fresh;
  if (!ComposeInstallMasterBoot(state_.Tables.MasterBoot(), ChosenSlots, fresh)) {
    Error(
        "The boot table needs a free slot: the boot manager keeps its last selection in slot 2, "
        "and no slot is left for the partition there. Nothing was written.");
    return TDialogOutcome::StayOpen;
  }
  if (HoldsForeignData(diskManager_) &&
      prompts_.MessageBox("Sectors 2 to 5 of track 0 hold data (another boot loader's, for "
                          "example) that the boot manager will overwrite. They are not part "
                          "of the saved boot sector. Install anyway?",
                          TMessageKind::Warning, TButtons::YesNoCancel) != TAnswer::Yes)
    return TDialogOutcome::StayOpen;
  if (SaveOldTable && !SaveOldSector()) return TDialogOutcome::StayOpen;

  // Composed from the sectors as read, so that a second Ok composes the same image.
  state_.Tables.ComposeBootManager(fresh, diskManager_);
  if (prompts_.MessageBox("Activate Boot-Manager now?", TMessageKind::Warning,
                          TButtons::YesNoCancel) != TAnswer::Yes)
    return TDialogOutcome::StayOpen;
  WriteComposed(fresh);
  return TDialogOutcome::Close;
}

bool TInstallBehaviour::SaveOldSector() {
  const auto name = prompts_.FileDialog("Save Bootsector", "BOOTSECT.ORG", true);
  if (!name) return true;  // no backup wanted after all
  // Whatever lies under the name is used only as the user saw it; anything but a new or a
  // regular file only after a question that names it.
  const TFileLookup target = LookUpFile(*name);
  if (const std::string why = BackupRefusal(*name, target); !why.empty()) {
    Error("The old boot sector cannot be saved: " + why + ". Nothing was written to the disk.");
    return false;
  }
  if (const TBackupQuestion q = BackupQuestion(*name, target);
      !q.Text.empty() &&
      prompts_.MessageBox(q.Text, q.Warning ? TMessageKind::Warning : TMessageKind::Confirmation,
                          TButtons::YesNoCancel) != TAnswer::Yes)
    return false;
  if (const std::string why = SaveBootSectorFile(*name, state_.Tables.MasterBoot(), target);
      !why.empty()) {
    Error("The old boot sector could not be saved to " + *name + " (" + why +
          "). Nothing was written to the disk.");
    return false;
  }
  return true;
}

void TInstallBehaviour::WriteComposed(const TMasterBoot& fresh) {
  assert(state_.TrackZero.HasDisk());
  // Sector 1 goes last, so after a failure it still holds the old boot sector and the disk
  // starts as before; what was written of the boot manager (and the sector whose write failed)
  // goes back to the sectors as read, sector 2 with its installed mark first, so that the disk
  // is not taken for installed.
  const TPlanOutcome o = state_.TrackZero.CarryOut(
      PutBackOnFailure(BothImagesPlan(fresh, state_.Tables.Manager()), diskManager_));
  const TTrackZeroStatus s = o.BothImages();
  if (s.ChangedOnDisk() && s.NothingWritten()) {
    Error(TrackZeroChangedText(state_.DiskName, false));
    return;
  }
  // Every later write is refused the same way: there is nothing to put back.
  if (s.DiskReplaced() && s.NothingWritten()) {
    Error(DiskReplacedText(state_.DiskName, false));
    return;
  }
  if (!s.Ok()) {
    std::string text =
        "Writing the boot manager to track 0 failed (" + TrackZeroStatusText(s) + ").";
    std::string failed;
    for (const TPutBack& back : o.PutBack)
      if (back.Status != kStatusOk)
        failed += (failed.empty() ? "sector " : ", sector ") + std::to_string(back.Sector) + ": " +
                  DiskStatusText(back.Status);
    if (failed.empty())
      text +=
          " Sector 1 was not changed and the sectors of the boot manager were put back; the "
          "disk starts as before.";
    else
      text +=
          " Sector 1 was not changed, so the disk starts as before, but putting back "
          "sectors 2 to 5 failed (" +
          failed + ").";
    Error(text);
  } else {
    state_.Notice = "Installed: boot manager written";
  }
  if (s.MasterBootOk() && state_.AfterTrackZeroWritten) {
    if (const std::string warning = state_.AfterTrackZeroWritten(); !warning.empty())
      prompts_.MessageBox(warning, TMessageKind::Warning, TButtons::Ok);
  }
}

void TInstallBehaviour::Error(const std::string& text) {
  prompts_.MessageBox(text, TMessageKind::Error, TButtons::Ok);
}

void TInstallBehaviour::Close() {
  prompts_.Beep();
  const TTrackZeroStatus s = RefreshFromDisk(state_, TRefreshCause::InstallClosed);
  if (!s.Ok())
    prompts_.MessageBox("Reading track 0 again failed (" + TrackZeroStatusText(s) +
                            "): the lists may not show what is on the disk.",
                        TMessageKind::Warning, TButtons::Ok);
}

}  // namespace veldor

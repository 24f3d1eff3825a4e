#include "app/install.h"

#include <algorithm>
#include <cassert>

#include "app/install_backup.h"
#include "app/install_checks.h"
#include "app/install_compose.h"
#include "app/track_zero_commands.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

constexpr int kFullPrimaryTable = 11;

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Moves the focused line of `from` to the end of `to`; both lists then focus their first line.
void MoveFocusedLine(TListState& from, TListState& to) {
  const size_t i = std::min(static_cast<size_t>(std::max(from.Focused, 0)), from.Lines.size() - 1);
  to.Lines.push_back(from.Lines[i]);
  from.Lines.erase(from.Lines.begin() + static_cast<std::ptrdiff_t>(i));
  from.Focused = 0;
  to.Focused = 0;
}

}  // namespace

TInstallBehaviour::TInstallBehaviour(TProgramState& state, TPrompts& prompts)
    : state_(state), prompts_(prompts), diskManager_(state.Manager) {
  BootSlotList.Lines = BootTableLines(state.MasterBoot);
}

void TInstallBehaviour::MoveRight() {
  if (BootSlotList.Lines.empty()) return;
  const size_t i = std::min(static_cast<size_t>(std::max(BootSlotList.Focused, 0)),
                            BootSlotList.Lines.size() - 1);
  const std::string& line = BootSlotList.Lines[i];
  if (Contains(line, "EXTENDED") || Contains(line, "DUMMY") || Contains(line, "unused")) {
    prompts_.MessageBox("That makes no sense!", TMessageKind::Error, TButtons::Ok);
    return;
  }
  MoveFocusedLine(BootSlotList, ChosenList);
}

void TInstallBehaviour::MoveLeft() {
  if (ChosenList.Lines.empty()) return;
  MoveFocusedLine(ChosenList, BootSlotList);
}

TInstallOutcome TInstallBehaviour::Ok() {
  if (ChosenList.Lines.empty()) return TInstallOutcome::StayOpen;
  return state_.Installed ? OkInstalled() : OkNotInstalled();
}

TInstallOutcome TInstallBehaviour::OkInstalled() {
  // The installed boot manager is left as it is; the closing steps show the disk again.
  if (state_.PrimaryList.Lines.size() >= kFullPrimaryTable)
    prompts_.MessageBox("Primary partitiontable is full!", TMessageKind::Information, TButtons::Ok);
  return TInstallOutcome::Close;
}

TInstallOutcome TInstallBehaviour::OkNotInstalled() {
  // Everything that can refuse comes before the backup file and the question, so that a
  // refused installation leaves the disk and the file system as they were.
  if (!state_.TrackZeroReadOk) {
    Error(
        "Track 0 could not be read from the disk, so what it holds is not known and cannot be "
        "saved. Nothing was written.");
    return TInstallOutcome::StayOpen;
  }
  if (const std::string why = InstallRefusal(state_.Geometry, state_.MasterBoot); !why.empty()) {
    Error(why);
    return TInstallOutcome::StayOpen;
  }
  TMasterBoot fresh;
  if (!ComposeInstallMasterBoot(state_.MasterBoot, ChosenList.Lines, fresh)) {
    Error(
        "The boot table needs a free slot: the boot manager keeps its last selection in slot 2, "
        "and no slot is left for the partition there. Nothing was written.");
    return TInstallOutcome::StayOpen;
  }
  if (HoldsForeignData(diskManager_) &&
      prompts_.MessageBox("Sectors 2 to 5 of track 0 hold data (another boot loader's, for "
                          "example) that the boot manager will overwrite. They are not part "
                          "of the saved boot sector. Install anyway?",
                          TMessageKind::Warning, TButtons::YesNoCancel) != cmYes)
    return TInstallOutcome::StayOpen;
  if (SaveOldTable && !SaveOldSector()) return TInstallOutcome::StayOpen;

  // Composed from the sectors as read, so that a second Ok composes the same image.
  state_.Manager = diskManager_;
  ComposeManagerImage(fresh, state_.Manager);
  if (prompts_.MessageBox("Activate Boot-Manager now?", TMessageKind::Warning,
                          TButtons::YesNoCancel) != cmYes)
    return TInstallOutcome::StayOpen;
  WriteComposed(fresh);
  return TInstallOutcome::Close;
}

bool TInstallBehaviour::SaveOldSector() {
  const auto name = prompts_.FileDialog("Save Bootsector", "BOOTSECT.ORG", true);
  if (!name) return true;  // no backup wanted after all
  // The file may be the backup of another disk or installation: never replaced unasked.
  if (BackupTargetOf(*name) == TBackupTarget::RegularFile &&
      prompts_.MessageBox("The file " + *name +
                              " exists already. Replace it with the old boot "
                              "sector of this disk?",
                          TMessageKind::Confirmation, TButtons::YesNoCancel) != cmYes)
    return false;
  if (const std::string why = SaveBootSectorFile(*name, state_.MasterBoot); !why.empty()) {
    Error("The old boot sector could not be saved to " + *name + " (" + why +
          "). Nothing was written to the disk.");
    return false;
  }
  return true;
}

void TInstallBehaviour::WriteComposed(const TMasterBoot& fresh) {
  assert(state_.Disk != nullptr);
  TSectorDisk& disk = *state_.Disk;
  const TTrackZeroStatus s = WriteTrackZero(disk, fresh, state_.Manager);
  if (s.ChangedOnDisk() && s.NothingWritten()) {
    Error(TrackZeroChangedText(state_.DiskName, false));
    return;
  }
  if (!s.Ok()) {
    std::string text = "Writing the boot manager to track 0 failed (" + s.Describe() + ").";
    if (s.MasterBootOk()) {
      // The new loader would start a boot manager that is not (wholly) there: put the old
      // sector 1 back so that the disk starts as it did.
      const uint8_t back = WriteTrackZeroSectors(disk, 1, 1, state_.MasterBoot.Bytes);
      if (back == kStatusOk)
        text += " The old sector 1 was written back; the disk starts as before.";
      else
        text += " Writing the old sector 1 back failed too (" + DiskStatusText(back) +
                "): the disk may not start until sector 1 is restored.";
    }
    Error(text);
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
  assert(state_.Disk != nullptr);
  const TTrackZeroStatus s = ReadTrackZero(*state_.Disk, state_.MasterBoot, state_.Manager);
  state_.TrackZeroReadOk = s.Ok();
  state_.BootList = {BootTableLines(state_.MasterBoot), 0};
  state_.Installed = IsInstalled(state_.Manager);
  TCommandSet& commands = state_.Commands;
  if (state_.Installed) {
    state_.PrimaryList = {PrimaryTableLines(state_.MasterBoot, state_.Manager), 0};
    commands.EnableCommands({cmAdd, cmSave, cmDummy, cmInstall, cmDeinstall});
    // Edit and Remove work on the focused entry: without one they stay off.
    if (state_.PrimaryList.Lines.empty())
      commands.DisableCommands({cmEdit, cmRemove});
    else
      commands.EnableCommands({cmEdit, cmRemove});
    // Save refuses images that were not read without error; Reload is the way to read again.
    if (!s.Ok()) commands.Enable(cmReload);
  } else {
    state_.PrimaryList = {};
    commands.DisableCommands({cmAdd, cmEdit, cmRemove, cmReload, cmSave, cmDummy, cmDeinstall});
  }
  state_.NotifyListsChanged();
  if (!s.Ok())
    prompts_.MessageBox("Reading track 0 again failed (" + s.Describe() +
                            "): the lists may not show what is on the disk.",
                        TMessageKind::Warning, TButtons::Ok);
}

}  // namespace veldor

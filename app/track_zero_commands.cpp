#include "app/track_zero_commands.h"

#include <algorithm>

namespace veldor {
namespace {

void SetPrimaryLines(TProgramState& state, TLineList lines) {
  state.PrimaryList.Lines = std::move(lines);
  state.PrimaryList.Focused = 0;
}

void SetBootLines(TProgramState& state, TLineList lines) {
  state.BootList.Lines = std::move(lines);
  state.BootList.Focused = 0;
}

}  // namespace

TTrackZeroStatus LoadTrackZero(TProgramState& state) {
  const TTrackZeroStatus status = ReadTrackZero(*state.Disk, state.MasterBoot, state.Manager);
  state.TrackZeroReadOk = status.Ok();
  state.Installed = IsInstalled(state.Manager);
  return status;
}

void PrepareStartLines(TProgramState& state) {
  SetPrimaryLines(
      state, state.Installed ? PrimaryTableLines(state.MasterBoot, state.Manager) : TLineList{});
  SetBootLines(state, BootTableLines(state.MasterBoot));
  if (!state.Installed) {
    state.Commands.DisableCommands(
        {cmAdd, cmEdit, cmRemove, cmReload, cmSave, cmDummy, cmDeinstall});
  } else if (state.PrimaryList.Lines.empty()) {
    state.Commands.DisableCommands({cmEdit, cmRemove});
  }
  state.NotifyListsChanged();
}

std::string TrackZeroReadFailureText(const std::string& diskName, const TTrackZeroStatus& status) {
  return "Reading track 0 of " + diskName + " failed (" + status.Describe() +
         "). The tables shown may be wrong; Save writes nothing until Reload has read track 0 "
         "without error.";
}

std::string TrackZeroChangedText(const std::string& diskName, bool written) {
  return "Track 0 of " + diskName +
         " was changed by another program since it was read here, so it was not " +
         (written ? "written further" : "written") +
         ". Reload shows what the disk holds now; make the changes again there.";
}

void RemoveCommand(TProgramState& state, TPrompts& prompts) {
  if (state.PrimaryList.Lines.empty()) return;
  if (prompts.MessageBox("Are you sure to remove partition?", TMessageKind::Confirmation,
                         TButtons::YesNoCancel) != cmYes)
    return;
  TLineList& lines = state.PrimaryList.Lines;
  const int focused = std::min(state.PrimaryList.Focused, static_cast<int>(lines.size()) - 1);
  const int k = focused + 1;
  lines.erase(lines.begin() + focused);
  state.PrimaryList.Focused = 0;
  RemovePrimaryEntry(state.MasterBoot, state.Manager, k);
  if (lines.empty())
    state.Commands.DisableCommands({cmEdit, cmRemove});
  else
    state.Commands.Enable(cmRemove);
  state.Commands.EnableCommands({cmReload, cmSave});
  state.NotifyListsChanged();
}

void ReloadCommand(TProgramState& state, TPrompts& prompts) {
  const TTrackZeroStatus status = ReadTrackZero(*state.Disk, state.MasterBoot, state.Manager);
  state.TrackZeroReadOk = status.Ok();
  SetBootLines(state, BootTableLines(state.MasterBoot));
  SetPrimaryLines(state, PrimaryTableLines(state.MasterBoot, state.Manager));
  if (state.PrimaryList.Lines.empty())
    state.Commands.DisableCommands({cmEdit, cmRemove});
  else
    state.Commands.EnableCommands({cmEdit, cmRemove});
  state.Commands.Disable(cmSave);
  // A failed read leaves Reload enabled: it is the way to get images that Save may write.
  if (status.Ok())
    state.Commands.Disable(cmReload);
  else
    state.Commands.Enable(cmReload);
  state.NotifyListsChanged();
  if (!status.Ok())
    prompts.MessageBox(TrackZeroReadFailureText(state.DiskName, status), TMessageKind::Error,
                       TButtons::Ok);
}

void SaveCommand(TProgramState& state, TPrompts& prompts) {
  if (!state.TrackZeroReadOk) {
    prompts.MessageBox("Track 0 of " + state.DiskName +
                           " was not read without error, so Save does not write these tables "
                           "back. Reload track 0 first.",
                       TMessageKind::Error, TButtons::Ok);
    return;
  }
  MarkUsedEntries(state.MasterBoot);
  const TTrackZeroStatus status = WriteTrackZero(*state.Disk, state.MasterBoot, state.Manager);
  if (status.ChangedOnDisk()) {
    state.Commands.Enable(cmReload);
    prompts.MessageBox(TrackZeroChangedText(state.DiskName, !status.NothingWritten()),
                       TMessageKind::Error, TButtons::Ok);
    return;
  }
  if (!status.Ok()) {
    prompts.MessageBox("Writing track 0 of " + state.DiskName + " failed (" + status.Describe() +
                           "). The changes are still here; Save can be tried again.",
                       TMessageKind::Error, TButtons::Ok);
    return;
  }
  state.Commands.Disable(cmSave);
  state.Commands.Enable(cmDeinstall);
  if (state.AfterTrackZeroWritten) {
    const std::string warning = state.AfterTrackZeroWritten();
    if (!warning.empty())
      prompts.MessageBox("Track 0 was written, but " + warning + ".", TMessageKind::Warning,
                         TButtons::Ok);
  }
}

}  // namespace veldor

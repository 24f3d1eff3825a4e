#include "app/track_zero_commands.h"

#include <algorithm>

#include "app/command_state.h"
#include "app/disk_texts.h"
#include "app/refresh.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {

std::string TrackZeroReadFailureText(const std::string& diskName, const TTrackZeroStatus& status) {
  return "Reading track 0 of " + diskName + " failed (" + TrackZeroStatusText(status) +
         "). The tables shown may be wrong; Save writes nothing until Reload has read track 0 "
         "without error.";
}

std::string TrackZeroChangedText(const std::string& diskName, bool written) {
  return "Track 0 of " + diskName +
         " was changed by another program since it was read here, so it was not " +
         (written ? "written further" : "written") +
         ". Reload shows what the disk holds now; make the changes again there.";
}

std::string DiskReplacedText(const std::string& diskName, bool written) {
  return diskName +
         " no longer leads to the disk opened at the start: it was moved, deleted or replaced "
         "by another file since, so track 0 was not " +
         (written ? "written further" : "written") +
         ". Start the program again to work on the file that has the name now.";
}

void RemoveCommand(TProgramState& state, TPrompts& prompts) {
  const int n = state.Tables.PrimaryCount();
  if (n == 0) return;
  if (prompts.MessageBox("Are you sure to remove partition?", TMessageKind::Confirmation,
                         TButtons::YesNoCancel) != TAnswer::Yes)
    return;
  const int k = std::clamp(state.PrimaryList.Focused, 0, n - 1) + 1;
  state.PrimaryList.Focused = 0;
  state.Tables.RemovePrimaryRow(k);
  TablesChanged(state);
}

void ReloadCommand(TProgramState& state, TPrompts& prompts) {
  const TTrackZeroStatus status = RefreshFromDisk(state, TRefreshCause::Reload);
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
  state.Tables.MarkUsedEntries();
  const TTrackZeroStatus status = state.TrackZero.CarryOut(state.Tables.SavePlan()).BothImages();
  if (status.ChangedOnDisk()) {
    OfferReload(state);
    prompts.MessageBox(TrackZeroChangedText(state.DiskName, !status.NothingWritten()),
                       TMessageKind::Error, TButtons::Ok);
    return;
  }
  if (status.DiskReplaced()) {
    prompts.MessageBox(DiskReplacedText(state.DiskName, !status.NothingWritten()),
                       TMessageKind::Error, TButtons::Ok);
    return;
  }
  if (!status.Ok()) {
    prompts.MessageBox("Writing track 0 of " + state.DiskName + " failed (" +
                           TrackZeroStatusText(status) +
                           "). The changes are still here; Save can be tried again.",
                       TMessageKind::Error, TButtons::Ok);
    return;
  }
  state.SaveOffered = false;
  state.Unsaved = false;
  state.Notice = "Saved: track 0 written";
  UpdateCommands(state);
  if (state.AfterTrackZeroWritten) {
    const std::string warning = state.AfterTrackZeroWritten();
    if (!warning.empty())
      prompts.MessageBox("Track 0 was written, but " + warning + ".", TMessageKind::Warning,
                         TButtons::Ok);
  }
}

}  // namespace veldor

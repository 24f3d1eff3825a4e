#include "app/track_zero_repair.h"

#include <algorithm>

#include "app/command_state.h"
#include "app/disk_texts.h"
#include "app/refresh.h"
#include "app/track_zero_commands.h"
#include "trackzero/half_written.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {
std::string HalfWrittenFinding(THalfWritten state) {
  switch (state) {
    case THalfWritten::SectorOneMissing:
      return "sectors 2 to 5 hold the boot manager of the last write, but sector 1 does not hold "
             "the loader and partition tables written with it";
    case THalfWritten::ManagerPartlyWritten:
      return "sectors 2 to 5 hold parts of two different writes of the boot manager";
    case THalfWritten::RemovalInterrupted:
      return "a deinstall restored sector 1 from the saved boot sector but did not clear sectors "
             "2 to 5";
    case THalfWritten::CannotComplete:
      return "sectors 1 to 5 come from different writes";
    case THalfWritten::ChangedByAnotherProgram:
      return "sectors 2 to 5 hold the boot manager of the last write, but sector 1 holds "
             "partition tables or boot code that neither that write nor the one before it left";
    case THalfWritten::RecordAhead:
      return "only sector 5 holds the last write, and its record names another primary table "
             "than sector 1's, so the boot manager boots no entry";
    case THalfWritten::None:
      break;
  }
  return {};
}

namespace {

std::string Remedy(THalfWritten state) {
  if (state == THalfWritten::RemovalInterrupted)
    return "Yes clears sectors 2 to 5, as the deinstall would have.";
  if (state == THalfWritten::RecordAhead)
    return "Yes writes sector 5 again for sectors 1 to 4, which hold the configuration from "
           "before that write.";
  return "Yes writes the missing sectors as that write meant them.";
}

}  // namespace

void OfferToCompleteTrackZero(TProgramState& state, TPrompts& prompts) {
  if (!state.TrackZeroReadOk || !state.TrackZero.HasDisk()) return;
  const TTrackZeroFinding finding =
      CheckTrackZero(state.Tables.MasterBoot(), state.Tables.Manager());
  if (finding.State == THalfWritten::None) return;
  if (finding.State == THalfWritten::ChangedByAnotherProgram) {
    // Completing the last write would put its tables over the other program's.
    const bool loader =
        std::equal(state.Tables.MasterBoot().Bytes.begin(),
                   state.Tables.MasterBoot().Bytes.begin() + mbr_offset::kLoaderAreaSize,
                   MasterBootTemplate().Bytes.begin());
    prompts.MessageBox(
        "Sector 1 of " + state.DiskName +
            " was changed by another program after veldor last wrote track 0: " +
            HalfWrittenFinding(finding.State) +
            ". This is no write of veldor's that stopped half-way, so nothing is written over "
            "it: the lists show the disk as it is, and Save writes what they show." +
            (loader ? ""
                    : " The boot code in sector 1 is not the boot manager's loader, so the boot "
                      "manager does not start from this disk as it is."),
        TMessageKind::Warning, TButtons::Ok);
    return;
  }
  const std::string intro = "Track 0 of " + state.DiskName +
                            " is half-written, as a program stopped between its writes leaves "
                            "it: ";
  if (finding.State == THalfWritten::CannotComplete) {
    prompts.MessageBox(intro + HalfWrittenFinding(finding.State) +
                           ", and the missing sectors cannot be rebuilt by this program. "
                           "Nothing was written.",
                       TMessageKind::Warning, TButtons::Ok);
    return;
  }
  if (prompts.MessageBox(intro + HalfWrittenFinding(finding.State) + ". Write track 0 whole now? " +
                             Remedy(finding.State) + " No leaves the disk as it is.",
                         TMessageKind::Warning, TButtons::YesNoCancel) != TAnswer::Yes)
    return;
  const TPlanOutcome o = state.TrackZero.CarryOut(SectorsPlan(finding.Writes));
  // Whatever went out, the window shows the disk as it is now.
  RefreshFromDisk(state, TRefreshCause::StartUp);
  if (o.Refused()) {
    OfferReload(state);
    prompts.MessageBox(TrackZeroChangedText(state.DiskName, o.Written != 0), TMessageKind::Error,
                       TButtons::Ok);
  } else if (!o.Ok()) {
    prompts.MessageBox("Writing track 0 of " + state.DiskName + " whole failed (sector " +
                           std::to_string(o.FailedSector) + ": " + DiskStatusText(o.Status) +
                           "). The lists show what the disk holds now.",
                       TMessageKind::Error, TButtons::Ok);
  } else if (state.AfterTrackZeroWritten) {
    if (const std::string warning = state.AfterTrackZeroWritten(); !warning.empty())
      prompts.MessageBox("Track 0 was written, but " + warning + ".", TMessageKind::Warning,
                         TButtons::Ok);
  }
}

}  // namespace veldor

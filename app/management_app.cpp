#include "app/management_app.h"

#include "app/command_state.h"
#include "app/refresh.h"
#include "app/table_checks.h"
#include "app/track_zero_commands.h"
#include "app/track_zero_repair.h"
#include "disk/sector_disk.h"

namespace veldor {

namespace {

// Yes drops the changes; No and Cancel go back to them.
bool DropChanges(TPrompts& prompts, const char* question) {
  return prompts.MessageBox(question, TMessageKind::Confirmation, TButtons::YesNoCancel) ==
         TAnswer::Yes;
}

}  // namespace

TManagementApp::TManagementApp(TSectorDisk& disk, std::string diskName) {
  state_.TrackZero = TTrackZeroWriter(disk);
  state_.DiskName = std::move(diskName);
}

void TManagementApp::ReadGeometry() {
  state_.Geometry = ReadDriveGeometry(state_.TrackZero.Disk(), kFirstHardDisk);
}

void TManagementApp::LoadTrackZeroAndPrepare() {
  startRead_ = RefreshFromDisk(state_, TRefreshCause::StartUp);
}

void TManagementApp::ReportStartProblems(TPrompts& prompts) {
  for (const std::string& warning : startWarnings_)
    prompts.MessageBox(warning, TMessageKind::Warning, TButtons::Ok);
  if (const std::string text = ReadOnlyStartText(state_.DiskName, state_.ReadOnly); !text.empty())
    prompts.MessageBox(text, TMessageKind::Warning, TButtons::Ok);
  if (!startRead_.Ok())
    prompts.MessageBox(TrackZeroReadFailureText(state_.DiskName, startRead_), TMessageKind::Error,
                       TButtons::Ok);
  OfferToCompleteTrackZero(state_, prompts);
  RunTableChecks(state_, prompts);
}

TAfterCommand TManagementApp::HandleCommand(TAction command, TPrompts& prompts,
                                            TDialogRunner& dialogs) {
  if (!state_.Commands.IsEnabled(command)) return TAfterCommand::Continue;
  if (state_.ReadOnly != TReadOnly::No && CommandWrites(command)) {
    prompts.MessageBox(ReadOnlyRefusalText(state_.DiskName, state_.ReadOnly, command),
                       TMessageKind::Information, TButtons::Ok);
    return TAfterCommand::Continue;
  }
  switch (command) {
    case TAction::Quit:
      if (state_.Unsaved && !DropChanges(prompts, kQuitUnsavedText)) break;
      return TAfterCommand::Quit;
    case TAction::Add:
      dialogs.RunPartitionDialog(TPartitionMode::Add);
      break;
    case TAction::Edit:
      if (state_.Tables.PrimaryCount() == 0) break;
      if (dialogs.RunEditPartition(state_.PrimaryList.Focused + 1) == TAnswer::Ok)
        TablesChanged(state_);
      break;
    case TAction::Remove:
      RemoveCommand(state_, prompts);
      break;
    case TAction::Reload:
      if (state_.Unsaved && !DropChanges(prompts, kReloadUnsavedText)) break;
      ReloadCommand(state_, prompts);
      RunTableChecks(state_, prompts);
      break;
    case TAction::Save:
      SaveCommand(state_, prompts);
      break;
    case TAction::Dummy:
      dialogs.RunPartitionDialog(TPartitionMode::Dummy);
      break;
    case TAction::Install:
      if (state_.Unsaved && !DropChanges(prompts, kOpenInstallUnsavedText)) break;
      dialogs.RunInstall();
      break;
    case TAction::Deinstall:
      if (dialogs.RunDeinstall()) return TAfterCommand::Quit;
      break;
    case TAction::About:
      dialogs.RunAbout();
      break;
    case TAction::Options:
      dialogs.RunOptions();
      break;
  }
  return TAfterCommand::Continue;
}

}  // namespace veldor

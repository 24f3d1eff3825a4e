// The application object: the program-wide state, the start-up steps in their order, and the
// dispatcher that maps each command of the main window to a dialog or an operation. It knows no
// terminal: the views call it, and tests run it with scripted prompts and recorded dialogs.
#pragma once

#include <string>
#include <vector>

#include "app/actions.h"
#include "app/partition_mode.h"
#include "app/program_state.h"
#include "app/prompts.h"
#include "trackzero/track_zero.h"

namespace veldor {

// The dialogs the dispatcher opens. The terminal layer runs them on the screen; each returns
// how it ended: Ok when its OK did its work, else Cancel.
class TDialogRunner {
 public:
  virtual ~TDialogRunner() = default;
  virtual TAnswer RunEditPartition(int entry) = 0;  // entry 1..N
  virtual TAnswer RunPartitionDialog(TPartitionMode mode) = 0;
  virtual TAnswer RunInstall() = 0;
  virtual TAnswer RunOptions() = 0;
  virtual TAnswer RunAbout() = 0;
  // True when the boot manager was removed; the program then ends.
  virtual bool RunDeinstall() = 0;
};

enum class TAfterCommand { Continue, Quit };

// What Exit (Alt-X), Reload and Install ask while the tables in memory hold changes not yet
// saved. Install asks because however it closes it reads track 0 again.
inline constexpr char kQuitUnsavedText[] =
    "The changes to the tables are not saved.\nExit and drop them?";
inline constexpr char kReloadUnsavedText[] =
    "The changes to the tables are not saved.\nReload track 0 and drop them?";
inline constexpr char kOpenInstallUnsavedText[] =
    "The changes to the tables are not saved.\nOpen Install and drop them?";

class TManagementApp {
 public:
  // The disk stays the caller's and must outlive the application.
  TManagementApp(TSectorDisk& disk, std::string diskName);

  // Start-up, step 1: the geometry of the disk, before the screen changes.
  void ReadGeometry();
  // Steps 3 and 4, once the user interface exists: track 0 and the installed test, then the
  // lines and enabled commands the main window starts with (the refresh step of app/refresh.h,
  // which Reload and the install dialog share).
  void LoadTrackZeroAndPrepare();
  // After the main window is shown, before the first key: says that a disk that cannot be
  // written is open read-only; reports a read of track 0 that failed, else what the checks of
  // the tables find that other programs did to them, with their offers. Questions about what
  // start-up found are asked here, in order, through the prompts; a change they make goes through
  // app/tables.h and app/command_state.h like any other.
  void ReportStartProblems(TPrompts& prompts);
  // A warning the start found before the screen existed (a mounted partition of the disk, say);
  // shown first by ReportStartProblems.
  void AddStartWarning(std::string text) { startWarnings_.push_back(std::move(text)); }

  // The dispatcher. A disabled command does nothing, as a greyed button cannot be pressed.
  TAfterCommand HandleCommand(TAction command, TPrompts& prompts, TDialogRunner& dialogs);

  TProgramState& State() { return state_; }
  const TProgramState& State() const { return state_; }
  const TTrackZeroStatus& StartReadStatus() const { return startRead_; }

 private:
  TProgramState state_;
  TTrackZeroStatus startRead_;
  std::vector<std::string> startWarnings_;
};

}  // namespace veldor

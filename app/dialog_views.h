// The modal dialogs the main window's commands open. Each is a view module (view_*.cpp) over
// behaviour code that tests run without a terminal; each runs its dialog to the end and
// returns the command that ended it.
#pragma once

#include "app/commands.h"
#include "app/partition_mode.h"
#include "app/program_state.h"
#include "app/prompts.h"

namespace finalcut {
class FWidget;
}

namespace veldor {

// What every dialog needs: the widget to parent it to (the main window), the program-wide
// state and the prompts.
struct TUiContext {
  finalcut::FWidget* Parent = nullptr;
  TProgramState& State;
  TPrompts& Prompts;
};

TCommand ExecEditPartitionDialog(TUiContext& ui, int entry);  // entry 1..N
TCommand ExecOptionsDialog(TUiContext& ui);
TCommand ExecOverviewDialog(TUiContext& ui, TPartitionMode mode);
TCommand ExecInstallDialog(TUiContext& ui);
TCommand ExecAboutBox(TUiContext& ui);

}  // namespace veldor

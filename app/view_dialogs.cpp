#include "app/view_dialogs.h"

#include "app/deinstall.h"

namespace veldor {

// Every dialog opens with the main window as its parent and works on the program state.

TCommand TFinalCutDialogs::RunEditPartition(int entry) {
  return ExecEditPartitionDialog(ui_, entry);
}

TCommand TFinalCutDialogs::RunPartitionDialog(TPartitionMode mode) {
  return ExecOverviewDialog(ui_, mode);
}

TCommand TFinalCutDialogs::RunInstall() {
  return ExecInstallDialog(ui_);
}

TCommand TFinalCutDialogs::RunOptions() {
  return ExecOptionsDialog(ui_);
}

TCommand TFinalCutDialogs::RunAbout() {
  return ExecAboutBox(ui_);
}

bool TFinalCutDialogs::RunDeinstall() {
  return Deinstall(ui_.State, ui_.Prompts);
}

}  // namespace veldor

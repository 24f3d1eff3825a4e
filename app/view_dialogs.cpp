#include "app/view_dialogs.h"

#include "app/deinstall.h"

namespace veldor {

// Each dialog is wired here as its module lands; until then its command opens nothing.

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

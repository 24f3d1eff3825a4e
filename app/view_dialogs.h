// The dialogs of the dispatcher, run on the screen: each calls the entry point of its view
// module with the main window as parent.
#pragma once

#include "app/dialog_views.h"
#include "app/management_app.h"

namespace veldor {

class TFinalCutDialogs final : public TDialogRunner {
 public:
  explicit TFinalCutDialogs(TUiContext ui) : ui_(ui) {}

  TCommand RunEditPartition(int entry) override;
  TCommand RunPartitionDialog(TPartitionMode mode) override;
  TCommand RunInstall() override;
  TCommand RunOptions() override;
  TCommand RunAbout() override;
  bool RunDeinstall() override;

 private:
  TUiContext ui_;
};

}  // namespace veldor

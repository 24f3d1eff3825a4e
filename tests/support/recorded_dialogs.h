// TDialogRunner for behaviour tests: records which dialog the application opened and answers
// with set answers, the one test double of app/management_app.h's dialogs.
#pragma once

#include <string>
#include <vector>

#include "app/management_app.h"

namespace veldor::testing {

class TRecordedDialogs final : public TDialogRunner {
 public:
  std::vector<std::string> Calls;
  // What each dialog ends with.
  TAnswer EditAnswer = TAnswer::Cancel;
  TAnswer PartitionAnswer = TAnswer::Ok;
  TAnswer InstallAnswer = TAnswer::Ok;
  TAnswer OptionsAnswer = TAnswer::Ok;
  TAnswer AboutAnswer = TAnswer::Cancel;
  bool DeinstallAnswer = false;

  TAnswer RunEditPartition(int entry) override {
    Calls.push_back("edit " + std::to_string(entry));
    return EditAnswer;
  }
  TAnswer RunPartitionDialog(TPartitionMode mode) override {
    Calls.push_back(mode == TPartitionMode::Add ? "add" : "dummy");
    return PartitionAnswer;
  }
  TAnswer RunInstall() override {
    Calls.push_back("install");
    return InstallAnswer;
  }
  TAnswer RunOptions() override {
    Calls.push_back("options");
    return OptionsAnswer;
  }
  TAnswer RunAbout() override {
    Calls.push_back("about");
    return AboutAnswer;
  }
  bool RunDeinstall() override {
    Calls.push_back("deinstall");
    return DeinstallAnswer;
  }
};

}  // namespace veldor::testing

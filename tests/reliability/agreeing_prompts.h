// Questions of veldor answered as a user who agrees to everything: the sweeps run Save, Install
// and Deinstall through their dialogs this way.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/prompts.h"

namespace veldor::testing {

// Answers every question with Yes or OK and every file dialog with the given path; keeps all
// texts shown, which is what the user read.
class TAgreeingPrompts final : public TPrompts {
 public:
  explicit TAgreeingPrompts(std::string file = {}) : file_(std::move(file)) {}
  std::string Shown;
  int Errors = 0;
  TCommand MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) override {
    Shown += text + "\n";
    if (kind == TMessageKind::Error) ++Errors;
    return buttons == TButtons::Ok ? cmOK : cmYes;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&,
                                      int) override {
    ADD_FAILURE() << "no input box expected";
    return std::nullopt;
  }
  std::optional<std::string> FileDialog(const std::string&, const std::string&, bool) override {
    return file_;
  }
  void Beep() override {}

 private:
  std::string file_;
};

}  // namespace veldor::testing

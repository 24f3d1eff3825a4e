// TPrompts answered from a script, recording every question, for behaviour tests.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/prompts.h"

namespace veldor::testing {

class TScriptedPrompts final : public TPrompts {
 public:
  struct TMessage {
    std::string Text;
    TMessageKind Kind;
    TButtons Buttons;
  };

  // Answers, consumed in order. A question with no scripted answer fails the test and gets
  // cmCancel / nothing.
  std::deque<TCommand> MessageAnswers;
  std::deque<std::optional<std::string>> InputAnswers;
  std::deque<std::optional<std::string>> FileAnswers;

  std::vector<TMessage> Messages;
  std::vector<std::string> InputTitles;
  std::vector<std::string> FileTitles;
  std::vector<std::string> FileProposals;
  int Beeps = 0;

  TCommand MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& title, const std::string& label,
                                      const std::string& initial, int limit) override;
  std::optional<std::string> FileDialog(const std::string& title, const std::string& proposal,
                                        bool forSaving) override;
  void Beep() override { ++Beeps; }

  // Texts of all messages shown so far.
  std::vector<std::string> Texts() const;
};

}  // namespace veldor::testing

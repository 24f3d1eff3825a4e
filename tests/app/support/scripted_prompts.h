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
  // cmCancel / nothing; an answer still unused when the prompts go away fails it too, since the
  // question the test expected was never asked.
  std::deque<TCommand> MessageAnswers;
  std::deque<std::optional<std::string>> InputAnswers;
  std::deque<std::optional<std::string>> FileAnswers;

  std::vector<TMessage> Messages;
  std::vector<std::string> InputTitles;
  std::vector<std::string> FileTitles;
  std::vector<std::string> FileProposals;
  int Beeps = 0;

  TScriptedPrompts() = default;
  TScriptedPrompts(const TScriptedPrompts&) = delete;
  TScriptedPrompts& operator=(const TScriptedPrompts&) = delete;
  ~TScriptedPrompts() override;

  // Fails the test for every answer given but not asked for so far, and drops those answers.
  void ExpectAllAnswersUsed();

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

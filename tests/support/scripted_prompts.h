// TPrompts answered from a script, recording every question: the one test double of the
// questions behaviour code asks, for the behaviour tests and the fault and crash sweeps.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/prompts.h"
#include "tests/support/app_printers.h"

namespace veldor::testing {

// What a question gets that no scripted answer waits for.
enum class TUnscripted {
  Fail,   // fails the test
  Agree,  // a message box: OK, or Yes where it asks; a file dialog: the file given
};

class TScriptedPrompts final : public TPrompts {
 public:
  struct TMessage {
    std::string Text;
    TMessageKind Kind;
    TButtons Buttons;
  };
  struct TInput {
    std::string Title, Label, Initial;
    int Limit;
  };

  // Answers, consumed in order. A question with no scripted answer fails the test (unless the
  // prompts agree) and gets Cancel / nothing; with prompts that agree, an input box with
  // nothing scripted fails and throws, so that a prompt asked again and again ends the test
  // instead of hanging it. An answer still
  // unused when the prompts go away fails the test too, since the question the test expected
  // was never asked.
  std::deque<TAnswer> MessageAnswers;
  std::deque<std::optional<std::string>> InputAnswers;
  std::deque<std::optional<std::string>> FileAnswers;

  std::vector<TMessage> Messages;
  std::vector<TInput> Inputs;
  std::vector<std::string> InputTitles;
  std::vector<std::string> FileTitles;
  std::vector<std::string> FileProposals;
  int Beeps = 0;

  explicit TScriptedPrompts(TUnscripted unscripted = TUnscripted::Fail, std::string everyFile = {})
      : unscripted_(unscripted), everyFile_(std::move(everyFile)) {}
  TScriptedPrompts(const TScriptedPrompts&) = delete;
  TScriptedPrompts& operator=(const TScriptedPrompts&) = delete;
  ~TScriptedPrompts() override;

  // Fails the test for every answer given but not asked for so far, and drops those answers.
  void ExpectAllAnswersUsed();

  TAnswer MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) override;
  std::optional<std::string> InputBox(const std::string& title, const std::string& label,
                                      const std::string& initial, int limit) override;
  std::optional<std::string> FileDialog(const std::string& title, const std::string& proposal,
                                        bool forSaving) override;
  void Beep() override { ++Beeps; }

  // Texts of all messages shown so far.
  std::vector<std::string> Texts() const;
  // All of them, each followed by a newline: what the user read.
  std::string Shown() const;
  int Errors() const;  // the error messages among them
  // The texts the input boxes proposed, and their limits.
  std::vector<std::string> Proposals() const;
  std::vector<int> Limits() const;

 private:
  TUnscripted unscripted_;
  std::string everyFile_;
};

}  // namespace veldor::testing

#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veldor::testing {

namespace {

std::string AnswerText(const std::optional<std::string>& a) {
  return a ? "\"" + *a + "\"" : "a cancel";
}

}  // namespace

TScriptedPrompts::~TScriptedPrompts() {
  ExpectAllAnswersUsed();
}

void TScriptedPrompts::ExpectAllAnswersUsed() {
  for (TAnswer c : MessageAnswers)
    ADD_FAILURE() << "message box answer " << c << " was never asked for";
  for (const auto& a : InputAnswers)
    ADD_FAILURE() << "input box answer " << AnswerText(a) << " was never asked for";
  for (const auto& a : FileAnswers)
    ADD_FAILURE() << "file dialog answer " << AnswerText(a) << " was never asked for";
  MessageAnswers.clear();
  InputAnswers.clear();
  FileAnswers.clear();
}

TAnswer TScriptedPrompts::MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) {
  Messages.push_back({text, kind, buttons});
  if (MessageAnswers.empty()) {
    if (unscripted_ == TUnscripted::Agree)
      return buttons == TButtons::Ok ? TAnswer::Ok : TAnswer::Yes;
    ADD_FAILURE() << "unexpected message box: " << text;
    return TAnswer::Cancel;
  }
  const TAnswer answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return answer;
}

std::optional<std::string> TScriptedPrompts::InputBox(const std::string& title,
                                                      const std::string& label,
                                                      const std::string& initial, int limit) {
  InputTitles.push_back(title);
  Inputs.push_back({title, label, initial, limit});
  if (InputAnswers.empty()) {
    ADD_FAILURE() << "unexpected input box: " << title;
    // Prompts that agree to everything would let a question asked again and again run on.
    if (unscripted_ == TUnscripted::Agree)
      throw std::runtime_error("input box asked with no answer left: " + title);
    return std::nullopt;
  }
  auto answer = InputAnswers.front();
  InputAnswers.pop_front();
  return answer;
}

std::optional<std::string> TScriptedPrompts::FileDialog(const std::string& title,
                                                        const std::string& proposal, bool) {
  FileTitles.push_back(title);
  FileProposals.push_back(proposal);
  if (FileAnswers.empty() && unscripted_ == TUnscripted::Agree) return everyFile_;
  if (FileAnswers.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << title;
    return std::nullopt;
  }
  auto answer = FileAnswers.front();
  FileAnswers.pop_front();
  return answer;
}

std::vector<std::string> TScriptedPrompts::Texts() const {
  std::vector<std::string> texts;
  for (const auto& m : Messages) texts.push_back(m.Text);
  return texts;
}

std::string TScriptedPrompts::Shown() const {
  std::string shown;
  for (const auto& m : Messages) shown += m.Text + "\n";
  return shown;
}

int TScriptedPrompts::Errors() const {
  int errors = 0;
  for (const auto& m : Messages) errors += m.Kind == TMessageKind::Error ? 1 : 0;
  return errors;
}

std::vector<std::string> TScriptedPrompts::Proposals() const {
  std::vector<std::string> proposals;
  for (const auto& i : Inputs) proposals.push_back(i.Initial);
  return proposals;
}

std::vector<int> TScriptedPrompts::Limits() const {
  std::vector<int> limits;
  for (const auto& i : Inputs) limits.push_back(i.Limit);
  return limits;
}

}  // namespace veldor::testing

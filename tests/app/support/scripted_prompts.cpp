#include "tests/app/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace veldor::testing {

namespace {

std::string AnswerText(TCommand c) {
  switch (c) {
    case cmOK:
      return "OK";
    case cmYes:
      return "Yes";
    case cmNo:
      return "No";
    case cmCancel:
      return "Cancel";
    default:
      return "command " + std::to_string(c);
  }
}

std::string AnswerText(const std::optional<std::string>& a) {
  return a ? "\"" + *a + "\"" : "a cancel";
}

}  // namespace

TScriptedPrompts::~TScriptedPrompts() {
  ExpectAllAnswersUsed();
}

void TScriptedPrompts::ExpectAllAnswersUsed() {
  for (TCommand c : MessageAnswers)
    ADD_FAILURE() << "message box answer " << AnswerText(c) << " was never asked for";
  for (const auto& a : InputAnswers)
    ADD_FAILURE() << "input box answer " << AnswerText(a) << " was never asked for";
  for (const auto& a : FileAnswers)
    ADD_FAILURE() << "file dialog answer " << AnswerText(a) << " was never asked for";
  MessageAnswers.clear();
  InputAnswers.clear();
  FileAnswers.clear();
}

TCommand TScriptedPrompts::MessageBox(const std::string& text, TMessageKind kind,
                                      TButtons buttons) {
  Messages.push_back({text, kind, buttons});
  if (MessageAnswers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << text;
    return cmCancel;
  }
  const TCommand answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return answer;
}

std::optional<std::string> TScriptedPrompts::InputBox(const std::string& title, const std::string&,
                                                      const std::string&, int) {
  InputTitles.push_back(title);
  if (InputAnswers.empty()) {
    ADD_FAILURE() << "unexpected input box: " << title;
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

}  // namespace veldor::testing

#include "tests/app/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace veldor::testing {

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

// The scripted prompts hold tests to the questions the program really asks: an answer that no
// question took fails the test, as does a question that has no answer.
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace veldor::testing {
namespace {

// Each leaves one answer unused when its prompts go away.
void OneMessageAnswerLeft() {
  TScriptedPrompts p;
  p.MessageAnswers = {TAnswer::Yes, TAnswer::No};
  p.MessageBox("Really?", TMessageKind::Confirmation, TButtons::YesNoCancel);
}
void OneInputAnswerLeft() {
  TScriptedPrompts p;
  p.InputAnswers = {std::string("10")};
}
void OneFileAnswerLeft() {
  TScriptedPrompts p;
  p.FileAnswers = {std::nullopt};
}

TEST(ScriptedPrompts, AnAnswerNoQuestionTookFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(OneMessageAnswerLeft(), "message box answer No was never asked for");
  EXPECT_NONFATAL_FAILURE(OneInputAnswerLeft(), "input box answer \"10\" was never asked for");
  EXPECT_NONFATAL_FAILURE(OneFileAnswerLeft(), "file dialog answer a cancel was never asked for");
}

TEST(ScriptedPrompts, AQuestionWithoutAnAnswerFailsTheTestAndIsCancelled) {
  TScriptedPrompts p;
  TAnswer answer = TAnswer::Yes;
  EXPECT_NONFATAL_FAILURE(
      answer = p.MessageBox("Really?", TMessageKind::Confirmation, TButtons::YesNoCancel),
      "unexpected message box: Really?");
  EXPECT_EQ(answer, TAnswer::Cancel);
  std::optional<std::string> text = "x";
  EXPECT_NONFATAL_FAILURE(text = p.InputBox("Size", "MB", "", 10), "unexpected input box: Size");
  EXPECT_FALSE(text.has_value());
}

TEST(ScriptedPrompts, AnswersAreGivenInOrderAndTheCheckCanBeMadeEarly) {
  TScriptedPrompts p;
  p.MessageAnswers = {TAnswer::No, TAnswer::Yes};
  EXPECT_EQ(p.MessageBox("a", TMessageKind::Warning, TButtons::YesNoCancel), TAnswer::No);
  EXPECT_EQ(p.MessageBox("b", TMessageKind::Warning, TButtons::YesNoCancel), TAnswer::Yes);
  EXPECT_EQ(p.Texts(), (std::vector<std::string>{"a", "b"}));
  p.FileAnswers = {std::string("x.org")};
  EXPECT_NONFATAL_FAILURE(p.ExpectAllAnswersUsed(), "file dialog answer \"x.org\"");
  EXPECT_TRUE(p.FileAnswers.empty()) << "reported once, then dropped";
}

// Prompts that agree: what the sweeps and the dialog tests use where only the texts matter.
TEST(ScriptedPrompts, AgreeingPromptsSayYesOrOkAndGiveTheirFile) {
  TScriptedPrompts p{TUnscripted::Agree, "/tmp/BOOTSECT.ORG"};
  EXPECT_EQ(p.MessageBox("Sure?", TMessageKind::Confirmation, TButtons::YesNoCancel), TAnswer::Yes);
  EXPECT_EQ(p.MessageBox("Failed", TMessageKind::Error, TButtons::Ok), TAnswer::Ok);
  EXPECT_EQ(p.FileDialog("Save", "BOOTSECT.ORG", true),
            std::optional<std::string>{"/tmp/BOOTSECT.ORG"});
  EXPECT_EQ(p.Shown(), "Sure?\nFailed\n");
  EXPECT_EQ(p.Errors(), 1);
  p.MessageAnswers = {TAnswer::No};
  EXPECT_EQ(p.MessageBox("Again?", TMessageKind::Confirmation, TButtons::YesNoCancel), TAnswer::No)
      << "a scripted answer comes first";
  p.InputAnswers = {std::string("7")};
  EXPECT_EQ(p.InputBox("Size", "MB", "44 MB", 10), std::optional<std::string>{"7"});
  EXPECT_EQ(p.Proposals(), (std::vector<std::string>{"44 MB"}));
  EXPECT_EQ(p.Limits(), (std::vector<int>{10}));
  std::optional<std::string> text;
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW(text = p.InputBox("Size", "MB", "", 10), std::runtime_error),
                          "unexpected input box: Size");
}

}  // namespace
}  // namespace veldor::testing

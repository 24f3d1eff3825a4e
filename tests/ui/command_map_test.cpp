#include "ui/command_map.h"

#include <gtest/gtest.h>

namespace veldor::ui {
namespace {

TEST(CommandIds, EachAnswerHasItsButtonsCommand) {
  const std::pair<TAnswer, TCommand> buttons[] = {
      {TAnswer::Ok, cmOK}, {TAnswer::Yes, cmYes}, {TAnswer::No, cmNo}, {TAnswer::Cancel, cmCancel}};
  for (const auto& [answer, command] : buttons) {
    EXPECT_EQ(CommandOf(answer), command);
    EXPECT_EQ(AnswerOf(command), answer);
  }
}

TEST(CommandIds, AnyOtherEndOfABoxIsCancel) {
  // The end of the program ends every dialog with Exit's command; F10 and a click on the top
  // row send About's.
  for (const TCommand command : {cmQuit, cmAbout})
    EXPECT_EQ(AnswerOf(command), TAnswer::Cancel) << command;
}

TEST(CommandIds, TheTwoLinesAskForAboutAndQuit) {
  EXPECT_EQ(ActionOf(cmAbout), TAction::About);
  EXPECT_EQ(ActionOf(cmQuit), TAction::Quit);
  // The commands that end a box ask for no action.
  for (const TCommand command : {cmOK, cmYes, cmNo, cmCancel})
    EXPECT_EQ(ActionOf(command), std::nullopt) << command;
}

}  // namespace
}  // namespace veldor::ui

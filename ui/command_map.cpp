#include "ui/command_map.h"

namespace veldor::ui {

TCommand CommandOf(TAnswer answer) {
  switch (answer) {
    case TAnswer::Ok:
      return cmOK;
    case TAnswer::Yes:
      return cmYes;
    case TAnswer::No:
      return cmNo;
    case TAnswer::Cancel:
      break;
  }
  return cmCancel;
}

TAnswer AnswerOf(TCommand command) {
  switch (command) {
    case cmOK:
      return TAnswer::Ok;
    case cmYes:
      return TAnswer::Yes;
    case cmNo:
      return TAnswer::No;
    default:
      return TAnswer::Cancel;
  }
}

std::optional<TAction> ActionOf(TCommand command) {
  switch (command) {
    case cmAbout:
      return TAction::About;
    case cmQuit:
      return TAction::Quit;
    default:
      return std::nullopt;
  }
}

}  // namespace veldor::ui

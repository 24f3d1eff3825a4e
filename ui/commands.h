// The widgets' command ids and what they mean to the behaviour code: the one place where a
// button's or a box's command becomes an answer.
#pragma once

#include "app/commands.h"
#include "app/prompts.h"

namespace veldor::ui {

// The command of the button that answers so, and back. Any command but OK, Yes and No (Esc,
// closing, the end of the program) answers Cancel.
TCommand CommandOf(TAnswer answer);
TAnswer AnswerOf(TCommand command);

}  // namespace veldor::ui

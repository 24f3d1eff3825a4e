// What the widgets' command ids mean to the behaviour code: the one place where a box's command
// becomes an answer, or a command of the top-row and status lines one of the program's actions.
#pragma once

#include <optional>

#include "app/actions.h"
#include "app/prompts.h"
#include "ui/command_ids.h"

namespace veldor::ui {

// The command of the button that answers so, and back. Any command but OK, Yes and No (Esc,
// closing, the end of the program) answers Cancel.
TCommand CommandOf(TAnswer answer);
TAnswer AnswerOf(TCommand command);

// The action a command of the two lines asks for (F10: About, Alt-X: Quit); nothing for the
// commands that only end a box.
std::optional<TAction> ActionOf(TCommand command);

}  // namespace veldor::ui

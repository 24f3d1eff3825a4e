// The behaviour code's answers and actions by name in a test's failure messages.
#pragma once

#include <iosfwd>

#include "app/actions.h"
#include "app/prompts.h"

namespace veldor {

std::ostream& operator<<(std::ostream& out, TAnswer answer);  // OK, Yes, No, Cancel
std::ostream& operator<<(std::ostream& out, TAction action);  // Add ... Quit

}  // namespace veldor

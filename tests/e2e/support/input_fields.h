// Typing into veldor's input fields, and the message that refuses a value out of range.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/message_box.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Replaces the text of the focused field (its cursor stands at the end) of up to `length`
// characters.
inline void Retype(TTerminal& t, const std::string& text, int length = 5) {
  for (int i = 0; i < length; ++i) t.Press(TKey::Backspace);
  t.Type(text);
}

// Waits for "Range error in input field", answers it with Enter and waits until it is gone.
inline ::testing::AssertionResult DismissRangeError(TTerminal& t) {
  return DismissMessage(t, "Range error in input field");
}

}  // namespace veldor::e2e

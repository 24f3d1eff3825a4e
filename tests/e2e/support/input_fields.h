// Typing into veldor's input fields, and the message that refuses a value out of range.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Replaces the text of the focused field (its cursor stands at the end) of up to `length`
// characters.
inline void Retype(TTerminal& t, const std::string& text, int length = 5) {
  for (int i = 0; i < length; ++i) t.Press(TKey::Backspace);
  t.Type(text);
}

// Waits for "Range error in input field", answers it with Enter and waits until no range error
// shows.
inline ::testing::AssertionResult DismissRangeError(TTerminal& t) {
  if (!t.WaitForText("Range error in input field"))
    return ::testing::AssertionFailure() << "no range error:" << t.Dump();
  t.Press(TKey::Enter);
  if (!t.WaitForTextGone("Range error"))
    return ::testing::AssertionFailure() << "the range error stays:" << t.Dump();
  return ::testing::AssertionSuccess();
}

}  // namespace veldor::e2e

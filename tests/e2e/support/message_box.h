// A message box that veldor shows over a window, answered as its one button is pressed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Waits for a box that shows `text`, answers it with Enter and waits until the text is gone.
inline ::testing::AssertionResult DismissMessage(TTerminal& t, const std::string& text) {
  if (!t.WaitForText(text))
    return ::testing::AssertionFailure() << "no \"" << text << "\":" << t.Dump();
  t.Press(TKey::Enter);
  if (!t.WaitForTextGone(text))
    return ::testing::AssertionFailure() << "\"" << text << "\" stays:" << t.Dump();
  return ::testing::AssertionSuccess();
}

}  // namespace veldor::e2e

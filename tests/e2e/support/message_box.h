// A message box that veldor shows over a window, answered as its one button is pressed, and
// the help box F1 shows over a dialog.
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

// F1, the help box with its title and a line of its text (on the page that PgDn, pressed
// pageDowns times, brings up), then Esc back to what was there.
inline ::testing::AssertionResult ShowsHelp(TTerminal& t, const std::string& title,
                                            const std::string& line, int pageDowns = 0) {
  const std::string before = t.ScreenText();
  t.Press(TKey::F1);
  if (!t.WaitForText(title))
    return ::testing::AssertionFailure() << "no help " << title << t.Dump();
  for (int i = 0; i < pageDowns; ++i) t.Press(TKey::PageDown);
  if (!t.WaitForText(line))
    return ::testing::AssertionFailure() << "no \"" << line << "\" in " << title << t.Dump();
  t.Settle();
  t.Press(TKey::Esc);
  if (!t.WaitForTextGone(title)) return ::testing::AssertionFailure() << t.Dump();
  t.Settle();
  if (t.ScreenText() != before)
    return ::testing::AssertionFailure() << "the screen did not come back:" << t.Dump();
  return ::testing::AssertionSuccess();
}

}  // namespace veldor::e2e

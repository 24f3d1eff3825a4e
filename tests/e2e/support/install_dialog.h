// Steps in veldor's install dialog that several terminal tests take.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Alt-I from the main window: waits until the install dialog shows its title and its left list,
// then until veldor has drawn it all and waits for a key.
inline ::testing::AssertionResult OpenInstallDialog(TTerminal& t) {
  t.PressAlt('i');
  if (!t.WaitForText("Install Ornika-Bootmanager") || !t.WaitForText("Original boottable"))
    return ::testing::AssertionFailure() << "no install dialog:" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

// With the focus on the left list, Move > (its hot key ">") `count` times; each time the first
// line of the list moves into the menu. Waits until the first `count` lines of the menu list
// show `type`.
inline ::testing::AssertionResult MoveIntoMenu(TTerminal& t, int count, const std::string& type) {
  for (int i = 0; i < count; ++i) t.Type(">");
  const bool moved = t.WaitUntil([&] {
    const auto right = t.Find("New primary boottable");
    if (!right) return false;
    for (int line = 1; line <= count; ++line) {
      if (t.Text(right->Row + line, right->Col + 1, 20).find(type) == std::string::npos)
        return false;
    }
    return true;
  });
  if (!moved)
    return ::testing::AssertionFailure()
           << count << " x " << type << " not in the menu list:" << t.Dump();
  return ::testing::AssertionSuccess();
}

}  // namespace veldor::e2e

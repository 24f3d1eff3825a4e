// Steps in veldor's install dialog that several terminal tests take.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Waits until the install dialog shows its title and its left list, then until veldor has
// drawn it all and waits for a key.
inline ::testing::AssertionResult WaitForInstallDialog(TTerminal& t) {
  if (!t.WaitForText("Install Ornika-Bootmanager") || !t.WaitForText("Original boottable"))
    return ::testing::AssertionFailure() << "no install dialog:" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

// Alt-I from the main window, then the install dialog as WaitForInstallDialog waits for it.
inline ::testing::AssertionResult OpenInstallDialog(TTerminal& t) {
  t.PressAlt('i');
  return WaitForInstallDialog(t);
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

// Ok in the install dialog: the file dialog for the old sector 1 opens with the proposed name
// BOOTSECT.ORG, Enter saves it there, and the question whether to activate the boot manager
// waits for its answer.
inline ::testing::AssertionResult SaveOldSectorUntilQuestion(TTerminal& t) {
  t.PressAlt('o');
  if (!t.WaitForText("Save Bootsector") || !t.WaitForText("BOOTSECT.ORG"))
    return ::testing::AssertionFailure() << "no file dialog for the old sector 1:" << t.Dump();
  t.Settle();
  t.Press(TKey::Enter);
  if (!t.WaitForText("Activate Boot-Manager now?"))
    return ::testing::AssertionFailure() << "no question after the save:" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

// Yes to that question: the boot manager is written and the install dialog closes.
inline ::testing::AssertionResult ActivateAndClose(TTerminal& t) {
  t.Type("y");
  if (!t.WaitForTextGone("Install Ornika-Bootmanager"))
    return ::testing::AssertionFailure() << "the install dialog stays:" << t.Dump();
  return ::testing::AssertionSuccess();
}

// Esc in the install dialog while partitions moved to the right wait for Ok: answers Yes to the
// question whether to drop them, then waits until the dialog is gone.
inline ::testing::AssertionResult CancelDroppingMoves(TTerminal& t) {
  t.Press(TKey::Esc);
  if (!t.WaitForText("Close Install and drop them?") ||
      !t.WaitForText("The changes to the boot table are not saved."))
    return ::testing::AssertionFailure() << "no question before the moves are dropped:" << t.Dump();
  t.Settle();
  t.Type("y");
  if (!t.WaitForTextGone("Original boottable"))
    return ::testing::AssertionFailure() << "the install dialog stays:" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

}  // namespace veldor::e2e

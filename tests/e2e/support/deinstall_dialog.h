// Steps of Deinstall that several terminal tests take: from the main window to the file dialog
// for the saved boot sector, and from the question before it is written to the program's end.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Alt-T and Yes to "Deinstalling VELDOR? Are You SURE?": waits until the file dialog shows its
// name field and waits for a key.
inline ::testing::AssertionResult OpenDeinstallFileDialog(TTerminal& t) {
  t.PressAlt('t');
  if (!t.WaitForText("Deinstalling VELDOR? Are You SURE?"))
    return ::testing::AssertionFailure() << "Deinstall asks nothing:" << t.Dump();
  t.Settle();
  t.Type("y");
  if (!t.WaitForText("Enter name of saved bootsector") || !t.WaitForText("Name"))
    return ::testing::AssertionFailure() << "no file dialog:" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

// Yes to "Click "YES" to write bootsector!" and Enter on the message that follows the write;
// then veldor ends with exit code 0.
inline ::testing::AssertionResult WriteSavedSectorAndEnd(TTerminal& t) {
  if (!t.WaitForText("Click \"YES\" to write bootsector!"))
    return ::testing::AssertionFailure() << "no question before the write:" << t.Dump();
  t.Settle();
  t.Type("y");
  if (!t.WaitForText("VELDOR deinstall! Please reboot!"))
    return ::testing::AssertionFailure() << "no message after the write:" << t.Dump();
  t.Settle();
  t.Press(TKey::Enter);
  const std::optional<int> code = t.WaitForExit();
  if (code != 0)
    return ::testing::AssertionFailure()
           << "exit " << (code ? std::to_string(*code) : "none") << t.Dump();
  return ::testing::AssertionSuccess();
}

}  // namespace veldor::e2e

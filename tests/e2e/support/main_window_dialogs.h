// The dialogs and questions of veldor's main window, opened by their hot keys as a person
// opens them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// Alt-`key`: waits until `title` shows and veldor has drawn the dialog and waits for a key.
inline ::testing::AssertionResult OpenDialog(TTerminal& t, char key, const std::string& title) {
  t.PressAlt(key);
  if (!t.WaitForText(title))
    return ::testing::AssertionFailure()
           << "no \"" << title << "\" after Alt-" << key << ":" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

// Edit on the focused line of the upper list.
inline ::testing::AssertionResult OpenEditDialog(TTerminal& t) {
  return OpenDialog(t, 'e', "Edit Partitition");
}

inline ::testing::AssertionResult OpenOptionsDialog(TTerminal& t) {
  return OpenDialog(t, 'o', "Default Bootpartition");
}

// With its OK greyed, Enter leaves the Options dialog open; Esc closes it.
inline ::testing::AssertionResult EnterKeepsOptionsOpenEscCloses(TTerminal& t) {
  t.Press(TKey::Enter);
  t.Settle();
  if (!t.Contains("Default Bootpartition"))
    return ::testing::AssertionFailure() << "Enter closed the dialog:" << t.Dump();
  t.Press(TKey::Esc);
  if (!t.WaitForTextGone("Default Bootpartition"))
    return ::testing::AssertionFailure() << "Esc left the dialog open:" << t.Dump();
  return ::testing::AssertionSuccess();
}

// Add: the overview of the disk's areas.
inline ::testing::AssertionResult OpenOverview(TTerminal& t) {
  return OpenDialog(t, 'a', "Add partition...");
}

// Remove on the focused line of the upper list: Alt-R, then `answer` to the question once it
// is drawn; waits until the question has closed.
inline ::testing::AssertionResult AnswerRemove(TTerminal& t,
                                               const std::function<void(TTerminal&)>& answer) {
  t.PressAlt('r');
  if (!t.WaitForText("Are you sure to remove partition?"))
    return ::testing::AssertionFailure() << "Remove asks nothing:" << t.Dump();
  t.Settle();
  answer(t);
  if (!t.WaitForTextGone("Are you sure to remove partition?"))
    return ::testing::AssertionFailure() << "the question stays:" << t.Dump();
  return ::testing::AssertionSuccess();
}

// The same answered Yes: the entry goes from the tables (not yet from the disk).
inline ::testing::AssertionResult RemoveFocusedEntry(TTerminal& t) {
  return AnswerRemove(t, [](TTerminal& k) { k.Type("y"); });
}

}  // namespace veldor::e2e

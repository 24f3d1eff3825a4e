// What veldor tells a user about their work: a confirmation in the status line after Save and
// after Install, a mark while changes are not saved, and a question before Exit or Reload
// would drop them, before Install (which reads track 0 again when it closes) would, and before
// Cancel in Install drops the partitions moved there.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);
const TPartitionEntry kData = CylinderEntry(0x04, 20, 39);

constexpr char kUnsaved[] = "The changes to the tables are not saved.";
constexpr char kExitQuestion[] = "Exit and drop them?";
constexpr char kReloadQuestion[] = "Reload track 0 and drop them?";
constexpr char kInstallQuestion[] = "Open Install and drop them?";

std::string StatusLine(const TTerminal& t) {
  return t.Row(t.Rows() - 1);
}

// Remove the focused entry of the menu, Enter on its question (Yes is the first button).
::testing::AssertionResult RemoveEntry(TTerminal& t) {
  const ::testing::AssertionResult removed =
      AnswerRemove(t, [](TTerminal& k) { k.Press(TKey::Enter); });
  t.Settle();
  return removed;
}

// Alt-`key` with changes unsaved: the question names them and `question`; `answer` ("n" or
// "y") is typed once veldor waits for it. After No, waits until the question is gone.
::testing::AssertionResult AskAndAnswer(TTerminal& t, char key, const char* question,
                                        const char* answer) {
  t.PressAlt(key);
  if (!t.WaitForText(question)) return ::testing::AssertionFailure() << t.Dump();
  if (!t.Contains(kUnsaved))
    return ::testing::AssertionFailure() << "the question does not say why:" << t.Dump();
  t.Settle();
  t.Type(answer);
  if (std::string(answer) == "n") {
    if (!t.WaitForTextGone(question)) return ::testing::AssertionFailure() << t.Dump();
    t.Settle();
  }
  return ::testing::AssertionSuccess();
}

TEST(TerminalFeedback, UnsavedChangesAreMarkedAndExitAndReloadAskBeforeDroppingThem) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}, {kData, "DATA"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  EXPECT_EQ(StatusLine(t).find("unsaved"), std::string::npos) << t.Dump();
  ASSERT_TRUE(RemoveEntry(t));
  ASSERT_TRUE(t.WaitUntil([&] { return StatusLine(t).find("unsaved") != std::string::npos; }))
      << t.Dump();

  // No goes back to the changes, on Exit and on Reload.
  ASSERT_TRUE(AskAndAnswer(t, 'x', kExitQuestion, "n"));
  EXPECT_TRUE(t.Running());
  ASSERT_TRUE(AskAndAnswer(t, 'l', kReloadQuestion, "n"));
  EXPECT_FALSE(t.Contains("BIGDOS AS DOS")) << "the removed entry stays removed" << t.Dump();
  EXPECT_NE(StatusLine(t).find("unsaved"), std::string::npos) << t.Dump();

  // Yes on Reload drops them: the entry is back, the mark gone.
  ASSERT_TRUE(AskAndAnswer(t, 'l', kReloadQuestion, "y"));
  ASSERT_TRUE(t.WaitForText("BIGDOS AS DOS")) << t.Dump();
  t.Settle();
  EXPECT_EQ(StatusLine(t).find("unsaved"), std::string::npos) << t.Dump();

  // Removed once more, then Exit's Yes ends without writing.
  ASSERT_TRUE(RemoveEntry(t));
  ASSERT_TRUE(AskAndAnswer(t, 'x', kExitQuestion, "y"));
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

TEST(TerminalFeedback, InstallAsksBeforeItsCloseDropsUnsavedChanges) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}, {kData, "DATA"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(RemoveEntry(t));

  // No: the dialog stays shut and the removal stays.
  ASSERT_TRUE(AskAndAnswer(t, 'i', kInstallQuestion, "n"));
  EXPECT_FALSE(t.Contains("Install Ornika-Bootmanager")) << t.Dump();
  EXPECT_FALSE(t.Contains("BIGDOS AS DOS")) << "the removed entry stays removed" << t.Dump();
  EXPECT_NE(StatusLine(t).find("unsaved"), std::string::npos) << t.Dump();

  // Yes: Install opens, and its close shows the disk's tables again.
  ASSERT_TRUE(AskAndAnswer(t, 'i', kInstallQuestion, "y"));
  ASSERT_TRUE(WaitForInstallDialog(t));
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForText("BIGDOS AS DOS")) << t.Dump();
  t.Settle();
  EXPECT_EQ(StatusLine(t).find("unsaved"), std::string::npos) << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

TEST(TerminalFeedback, SaveConfirmsInTheStatusLineAndExitThenAsksNothing) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}, {kData, "DATA"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(RemoveEntry(t));
  ASSERT_TRUE(s.Save([&] { return !ReadMasterBoot(s.Image()).PrimarySlot(2).Used(); }));
  ASSERT_TRUE(t.WaitUntil([&] {
    return StatusLine(t).find("Saved: track 0 written") != std::string::npos;
  })) << t.Dump();
  EXPECT_EQ(StatusLine(t).find("unsaved"), std::string::npos) << t.Dump();
  // The confirmation goes with the next key.
  t.Press(TKey::Tab);
  ASSERT_TRUE(t.WaitUntil([&] { return StatusLine(t).find("Saved:") == std::string::npos; }))
      << t.Dump();
  ASSERT_TRUE(s.Quit());
}

TEST(TerminalFeedback, InstallConfirmsInTheStatusLine) {
  TTestDir work;
  TTerminalOptions options;
  options.WorkingDirectory = work.Path();
  TVeldorSession s{PlainDisk({kDos}), options};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 1, "BIGDOS"));
  ASSERT_TRUE(SaveOldSectorUntilQuestion(t));
  ASSERT_TRUE(ActivateAndClose(t));
  ASSERT_TRUE(t.WaitUntil([&] {
    return StatusLine(t).find("Installed: boot manager written") != std::string::npos;
  })) << t.Dump();
  ASSERT_TRUE(s.Quit()) << "an install leaves nothing unsaved";
}

TEST(TerminalFeedback, InstallAsksBeforeCancelDropsThePartitionsMovedIntoTheMenu) {
  TVeldorSession s{PlainDisk({kDos})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  // Nothing moved: Esc closes at once.
  ASSERT_TRUE(OpenInstallDialog(t));
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Original boottable")) << t.Dump();
  EXPECT_FALSE(t.Contains("drop them")) << t.Dump();
  t.Settle();

  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 1, "BIGDOS"));
  const auto menuLine = [&] {
    const auto right = t.Find("New primary boottable");
    return right ? t.Text(right->Row + 1, right->Col + 1, 20) : std::string();
  };
  // Esc and Cancel ask; No goes back to the dialog with the partition still in the menu.
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel");
    if (esc)
      t.Press(TKey::Esc);
    else
      t.PressAlt('c');
    ASSERT_TRUE(t.WaitForText("Close Install and drop them?")) << t.Dump();
    EXPECT_TRUE(t.Contains("The changes to the boot table are not saved.")) << t.Dump();
    t.Settle();
    t.Type("n");
    ASSERT_TRUE(t.WaitForTextGone("Close Install and drop them?")) << t.Dump();
    t.Settle();
    EXPECT_TRUE(t.Contains("Original boottable")) << t.Dump();
    EXPECT_NE(menuLine().find("BIGDOS"), std::string::npos) << t.Dump();
  }
  // Yes drops them and closes the dialog; nothing was written.
  t.PressAlt('c');
  ASSERT_TRUE(t.WaitForText("Close Install and drop them?")) << t.Dump();
  t.Settle();
  t.Type("y");
  ASSERT_TRUE(t.WaitForTextGone("Original boottable")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(s.Quit()) << "nothing left unsaved";
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

}  // namespace
}  // namespace veldor::e2e

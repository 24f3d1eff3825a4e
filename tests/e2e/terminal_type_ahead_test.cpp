// Keys typed while veldor is busy reach it together in one read: none of them may be lost or
// taken for another key. And the terminal harness waits for veldor itself, not for a pause
// in its output, however long the machine keeps it from running.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);

// Every cell as a user sees it, which shows where the focus is: its character and background,
// and its foreground where that shows (not on a blank, unless reversed). The desktop only, as
// the status line names each session's own image.
std::string Look(const TTerminal& t) {
  std::string look;
  for (int row = 1; row + 1 < t.Rows(); ++row)
    for (int col = 0; col < t.Cols(); ++col) {
      const TCell c = t.Cell(row, col);
      const bool foregroundShows = c.Text != " " || c.Reverse;
      look += c.Text + (foregroundShows ? std::to_string(c.Foreground) : "") + "/" +
              std::to_string(c.Background) + (c.Reverse ? "r " : " ");
    }
  return look;
}

// The size prompt of Add over the overview dialog, over the main window.
::testing::AssertionResult OpenSizePrompt(TVeldorSession& s) {
  TTerminal& t = s.T();
  t.PressAlt('a');
  if (!t.WaitForText("Add partition..."))
    return ::testing::AssertionFailure() << "no overview:" << t.Dump();
  t.Press(TKey::Down);  // the free area
  t.PressAlt('a');
  if (!t.WaitForText("Enter partition size"))
    return ::testing::AssertionFailure() << "no size prompt:" << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

TEST(TerminalTypeAhead, TwoEscsReadTogetherCloseTheSizePromptAndTheOverview) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  ASSERT_TRUE(OpenSizePrompt(s));
  TTerminal& t = s.T();
  t.SendBytes("\x1b\x1b");
  ASSERT_TRUE(t.WaitForTextGone("Enter partition size")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();
  EXPECT_TRUE(t.Contains("Boottable")) << t.Dump();
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  ASSERT_TRUE(s.Quit());
}

TEST(TerminalTypeAhead, TabReadTogetherWithEscStillMovesTheFocus) {
  // Esc closes the size prompt; the Tab behind it moves the overview's focus from its list
  // to the next control, just as when the two keys come one by one.
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  ASSERT_TRUE(OpenSizePrompt(s));
  TTerminal& t = s.T();
  t.SendBytes("\x1b\t");
  ASSERT_TRUE(t.WaitForTextGone("Enter partition size")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(t.Contains("Add partition...")) << t.Dump();
  const std::string withEscAndTab = Look(t);

  // The same by separate keys gives the same screen.
  TVeldorSession same{InstalledDisk({{kDos, "DOS 6.22"}}, {})};
  ASSERT_TRUE(same.WaitForWindow());
  ASSERT_TRUE(OpenSizePrompt(same));
  same.T().Press(TKey::Esc);
  ASSERT_TRUE(same.T().WaitForTextGone("Enter partition size")) << same.T().Dump();
  same.T().Settle();
  const std::string withEscOnly = Look(same.T());
  same.T().Press(TKey::Tab);
  same.T().Settle();
  EXPECT_TRUE(withEscOnly != Look(same.T())) << "Tab shows nowhere" << same.T().Dump();
  EXPECT_TRUE(withEscAndTab == Look(same.T())) << t.Dump() << same.T().Dump();
  for (TVeldorSession* session : {&s, &same}) {
    session->T().Press(TKey::Esc);
    ASSERT_TRUE(session->T().WaitForTextGone("Add partition...")) << session->T().Dump();
    ASSERT_TRUE(session->Quit());
  }
}

TEST(TerminalTypeAhead, SettleWaitsForAProgramThatCannotRunYet) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  // veldor stopped as a busy machine may hold it: the key waits in the terminal, and nothing
  // changes on the screen until it runs again a second later.
  const pid_t pid = t.Pid();
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  t.PressAlt('a');
  std::thread resume([pid] {
    std::this_thread::sleep_for(1s);
    kill(pid, SIGCONT);
  });
  t.Settle();
  resume.join();
  EXPECT_TRUE(t.Contains("Add partition...")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();
  ASSERT_TRUE(s.Quit());
}

}  // namespace
}  // namespace veldor::e2e

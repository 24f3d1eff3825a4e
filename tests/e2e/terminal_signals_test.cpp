// veldor ended by a signal (the terminal closed, kill, Ctrl-C from outside, Ctrl-\ typed):
// the terminal is given back as it was and nothing reaches the disk, whatever was changed or
// open. A terminal that really goes away ends it too, and leaves the disk free.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>

#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

TTestDisk ThreeEntries() {
  return InstalledDisk({{CylinderEntry(0x06, 0, 19), "DOS 6.22"},
                        {CylinderEntry(0x07, 20, 39), "Windows NT"},
                        {CylinderEntry(0x04, 40, 59), "DATA"}},
                       {CylinderEntry(0x05, 60, 79)});
}

// An unsaved change: the first entry removed, answering Yes.
void MakeAChange(TTerminal& t) {
  ASSERT_TRUE(RemoveFocusedEntry(t));
  ASSERT_TRUE(t.WaitForTextGone("DOS 6.22")) << t.Dump();
}

// The Remove question open over that change.
void OpenQuestionOverAChange(TTerminal& t) {
  ASSERT_NO_FATAL_FAILURE(MakeAChange(t));
  t.PressAlt('r');
  ASSERT_TRUE(t.WaitForText("Are you sure to remove partition?")) << t.Dump();
  t.Settle();
}

// After the end the terminal is as before the start: the normal screen, no mouse reports, the
// cursor shown, echo and line input back.
void ExpectTerminalGivenBack(TTerminal& t) {
  t.Pump(100ms);
  EXPECT_FALSE(t.OnAlternateScreen());
  EXPECT_FALSE(t.MouseReporting());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.LineMode()) << "echo and line input are back";
}

struct TSignalCase {
  int Signal;
  const char* Name;
};

class TerminalSignals : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(TerminalSignals, RestoreTheTerminalAndWriteNothing) {
  // Twice: with an unsaved change on the main window, and with a question open over it.
  for (const bool questionOpen : {false, true}) {
    SCOPED_TRACE(questionOpen ? "question open" : "main window");
    TVeldorSession s{ThreeEntries()};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    EXPECT_TRUE(t.OnAlternateScreen());
    EXPECT_FALSE(t.LineMode()) << "the program reads keys one at a time";
    if (questionOpen) {
      ASSERT_NO_FATAL_FAILURE(OpenQuestionOverAChange(t));
    } else {
      ASSERT_NO_FATAL_FAILURE(MakeAChange(t));
      t.Settle();
    }
    t.Signal(GetParam().Signal);
    EXPECT_EQ(t.WaitForExit(), 128 + GetParam().Signal) << "ended by the signal" << t.Dump();
    ExpectTerminalGivenBack(t);
    EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, TerminalSignals,
    ::testing::Values(TSignalCase{SIGHUP, "SIGHUP"}, TSignalCase{SIGTERM, "SIGTERM"},
                      TSignalCase{SIGINT, "SIGINT"}, TSignalCase{SIGQUIT, "SIGQUIT"},
                      TSignalCase{SIGUSR1, "SIGUSR1"}, TSignalCase{SIGALRM, "SIGALRM"}),
    [](const auto& p) { return std::string(p.param.Name); });

// Ctrl-\ as the terminal sends it: the terminal's line discipline makes it SIGQUIT.
TEST(TerminalQuitKey, EndsTheProgramAndGivesTheTerminalBack) {
  TVeldorSession s{ThreeEntries()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_NO_FATAL_FAILURE(OpenQuestionOverAChange(t));
  t.SendBytes("\x1c");
  EXPECT_EQ(t.WaitForExit(), 128 + SIGQUIT) << t.Dump();
  ExpectTerminalGivenBack(t);
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

// The terminal closed for real (the window closes, ssh drops, the multiplexer is killed) with
// a dialog open: veldor ends as by SIGHUP instead of waiting on a terminal that is gone, and
// the disk is free for the next program.
TEST(TerminalHangUp, EndsTheProgramAndFreesTheDisk) {
  TVeldorSession s{ThreeEntries()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_NO_FATAL_FAILURE(OpenQuestionOverAChange(t));
  t.HangUp();
  EXPECT_EQ(t.WaitForExit(), 128 + SIGHUP) << "still running after the terminal closed";
  const int fd = ::open(s.Image().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the disk is still locked";
  ::close(fd);
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

// The normal end gives the terminal back the same way.
TEST(TerminalModes, AltXRestoresTheTerminal) {
  TVeldorSession s{ThreeEntries()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  EXPECT_TRUE(t.MouseReporting()) << "clicks are read (xterm)";
  ASSERT_TRUE(s.Quit());
  ExpectTerminalGivenBack(t);
}

// Ctrl-Z gives the terminal back to the shell and, once the program is continued, takes it
// again and draws the whole screen anew. The pseudo-terminal here has no shell with job
// control, so the stop itself passes at once (the kernel lets no stop signal halt a process
// group no shell looks after); what is seen is the way out and the way back.
TEST(TerminalStop, CtrlZGivesTheTerminalBackAndTheWholeScreenComesBack) {
  std::string sent;
  TTerminalOptions options;
  options.OnOutput = [&sent](std::string_view bytes) { sent.append(bytes); };
  TVeldorSession s{ThreeEntries(), options};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.Settle();
  const std::vector<std::string> before = t.Screen();
  const TCell frame = t.Cell(1, 0);
  sent.clear();
  t.PressCtrl('z');
  t.Settle();
  EXPECT_NE(sent.find("\033[?1049l"), std::string::npos)
      << "the normal screen came back for the shell";
  EXPECT_TRUE(t.OnAlternateScreen());
  EXPECT_FALSE(t.LineMode());
  EXPECT_EQ(t.Screen(), before) << t.Dump();
  EXPECT_EQ(t.Cell(1, 0).Background, frame.Background);
  // And it goes on taking keys.
  t.PressAlt('r');
  ASSERT_TRUE(t.WaitForText("Are you sure to remove partition?")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Are you sure")) << t.Dump();
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

}  // namespace
}  // namespace veldor::e2e

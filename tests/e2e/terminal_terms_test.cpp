// The same screens on the terminals users run veldor in: the main window and a dialog read
// the same, cell for cell, under each TERM, and under LANG=C the frames come from the
// terminal's line set while only the block characters (the shadows) give way to blanks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

TTestDisk TwoEntries() {
  return InstalledDisk(
      {{CylinderEntry(0x06, 0, 19), "DOS 6.22"}, {CylinderEntry(0x07, 20, 39), "Windows NT"}},
      {CylinderEntry(0x05, 60, 79)});
}

struct TScreens {
  std::vector<std::string> Main, About, Remove;
};

// The status line names the session's own image: the same name stands for it in every screen.
std::vector<std::string> WithImageNamed(std::vector<std::string> rows, const std::string& image) {
  for (std::string& row : rows)
    for (size_t at = row.find(image); at != std::string::npos; at = row.find(image, at))
      row.replace(at, image.size(), std::string(image.size(), '*'));
  return rows;
}

// The main window, the About box (F10) and the Remove question as a terminal shows them.
TScreens Capture(const TTerminalOptions& options) {
  TScreens out;
  TVeldorSession s{TwoEntries(), options};
  EXPECT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  out.Main = WithImageNamed(t.Screen(), s.Image());
  t.Press(TKey::F10);
  EXPECT_TRUE(t.WaitForText("About...")) << t.Dump();
  t.Settle();
  out.About = WithImageNamed(t.Screen(), s.Image());
  t.Press(TKey::Esc);
  EXPECT_TRUE(t.WaitForTextGone("About...")) << t.Dump();
  t.PressAlt('r');
  EXPECT_TRUE(t.WaitForText("Are you sure to remove partition?")) << t.Dump();
  t.Settle();
  out.Remove = WithImageNamed(t.Screen(), s.Image());
  t.Press(TKey::Esc);
  EXPECT_TRUE(t.WaitForTextGone("Are you sure")) << t.Dump();
  EXPECT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  return out;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += std::to_string(i) + "|" + rows[i] + "|\n";
  return out;
}

const TScreens& Reference() {
  static const TScreens screens = Capture({});
  return screens;
}

class TerminalTypes : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalTypes, ShowTheSameMainWindowAboutBoxAndQuestion) {
  const TScreens& want = Reference();
  ASSERT_FALSE(want.Main.empty());
  // The reference has what every test of the screen relies on.
  EXPECT_NE(want.Main[1].find("┌"), std::string::npos);
  EXPECT_NE(want.Main[17].find("Boottable"), std::string::npos);
  EXPECT_NE(want.About[5].find("About..."), std::string::npos);
  TTerminalOptions options;
  options.Term = GetParam();
  const TScreens got = Capture(options);
  EXPECT_EQ(Joined(got.Main), Joined(want.Main));
  EXPECT_EQ(Joined(got.About), Joined(want.About));
  EXPECT_EQ(Joined(got.Remove), Joined(want.Remove));
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalTypes,
                         ::testing::Values("xterm-256color", "linux", "screen", "tmux-256color",
                                           "vt100"),
                         [](const auto& p) {
                           std::string name = p.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The default button of a dialog whose focus is elsewhere (the Add dialog's size box, the
// focus in its input line) looks unlike the other button under each TERM: bright green on 256
// colours, bold white text where only eight are (the Linux console).
TEST(TerminalColours, TheDefaultButtonStandsApartOnEightColoursAsOn256) {
  struct TLook {
    int Foreground, Background;
    bool Bold;
  };
  struct TCase {
    const char* Term;
    TLook Default, Other;
  };
  for (const TCase& c : {TCase{"xterm-256color", {0, 10, false}, {0, 2, false}},
                         TCase{"linux", {7, 2, true}, {0, 2, false}}}) {
    SCOPED_TRACE(c.Term);
    TTerminalOptions options;
    options.Term = c.Term;
    TVeldorSession s{TwoEntries(), options};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    t.PressAlt('a');
    ASSERT_TRUE(t.WaitForText("Add partition...")) << t.Dump();
    t.Settle();
    t.Press(TKey::Down);  // the free area behind the two entries
    t.Press(TKey::Down);
    t.PressAlt('a');
    ASSERT_TRUE(t.WaitForText("Enter partition size")) << t.Dump();
    t.Settle();
    const auto ok = t.Find("OK");
    const auto cancel = t.Find("Cancel");
    ASSERT_TRUE(ok && cancel) << t.Dump();
    // A letter of each title that is not its hot letter (O~K~, ~C~ancel).
    for (const auto& [cell, want] : {std::pair{t.Cell(ok->Row, ok->Col), c.Default},
                                     std::pair{t.Cell(cancel->Row, cancel->Col + 5), c.Other}}) {
      EXPECT_EQ(cell.Foreground, want.Foreground) << cell.Text << t.Dump();
      EXPECT_EQ(cell.Background, want.Background) << cell.Text << t.Dump();
      EXPECT_EQ(cell.Bold, want.Bold) << cell.Text << t.Dump();
    }
    t.Press(TKey::Esc);
    ASSERT_TRUE(t.WaitForTextGone("Enter partition size")) << t.Dump();
    t.Press(TKey::Esc);
    ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();
    EXPECT_TRUE(s.Quit());
  }
}

// The block characters of the shadows and the desktop are blanks without UTF-8.
std::string WithoutBlocks(std::string row) {
  for (const char* block : {"▄", "▀", "░"}) {
    const std::string b = block;
    for (size_t at = row.find(b); at != std::string::npos; at = row.find(b, at))
      row.replace(at, b.size(), " ");
  }
  return row;
}

TEST(TerminalLocale, WithoutUtf8TheFramesComeFromTheLineSetAndTheTextsStay) {
  const TScreens& want = Reference();
  TTerminalOptions options;
  options.Locale = "C";
  const TScreens got = Capture(options);
  for (const auto* pair : {&got.Main, &got.About, &got.Remove}) ASSERT_EQ(pair->size(), 25u);
  std::vector<std::string> main, about, remove;
  for (const auto& r : want.Main) main.push_back(WithoutBlocks(r));
  for (const auto& r : want.About) about.push_back(WithoutBlocks(r));
  for (const auto& r : want.Remove) remove.push_back(WithoutBlocks(r));
  EXPECT_EQ(Joined(got.Main), Joined(main));
  EXPECT_EQ(Joined(got.About), Joined(about));
  EXPECT_EQ(Joined(got.Remove), Joined(remove));
}

}  // namespace
}  // namespace veldor::e2e

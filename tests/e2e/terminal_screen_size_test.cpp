// Terminal sizes: below 80x24 a centred message names the size needed and follows each resize;
// at 80x24 the program is usable again where it was. A larger terminal gets the main window and
// every box centred on its desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);
constexpr char kNeeded[] = "veldor needs a terminal of at least 80x24";

// The message stands centred: on the middle rows, as far from the left as from the right.
::testing::AssertionResult CentredMessage(const TTerminal& t, const std::string& size) {
  const auto at = t.Find(kNeeded);
  const auto second = t.Find("this one is " + size + ": please make it larger");
  if (!at || !second) return ::testing::AssertionFailure() << t.Dump();
  const int len = static_cast<int>(std::string(kNeeded).size());
  const int right = t.Cols() - at->Col - len;
  if (std::abs(right - at->Col) > 1 || second->Row != at->Row + 1 ||
      std::abs(t.Rows() / 2 - at->Row) > 1)
    return ::testing::AssertionFailure() << "not centred:" << t.Dump();
  return ::testing::AssertionSuccess();
}

TEST(TerminalScreenSize, ASmallTerminalShowsTheSizeNeededUntilItIsLargeEnough) {
  TTerminalOptions small;
  small.Rows = 20;
  small.Cols = 60;
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {}), small};
  TTerminal& t = s.T();
  ASSERT_TRUE(t.WaitForText(kNeeded)) << t.Dump();
  t.Settle();
  EXPECT_TRUE(CentredMessage(t, "60x20"));
  EXPECT_FALSE(t.Contains("Boottable")) << t.Dump();
  // Keys do nothing while nothing can be seen.
  t.PressAlt('r');
  t.Settle();
  EXPECT_FALSE(t.Contains("Are you sure")) << t.Dump();

  t.Resize(22, 70);
  ASSERT_TRUE(t.WaitForText("this one is 70x22")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(CentredMessage(t, "70x22"));

  // Narrower than a sentence: its words take more rows, the size needed stays whole.
  t.Resize(10, 40);
  ASSERT_TRUE(t.WaitForText("this one is 40x10: please make it larger")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("80x24")) << t.Dump();
  t.Resize(8, 24);
  ASSERT_TRUE(t.WaitForText("this one is 24x8:")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("of at least 80x24")) << t.Dump();
  EXPECT_TRUE(t.Contains("make it larger")) << t.Dump();

  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("BIGDOS AS DOS")) << t.Dump();
  t.Settle();
  EXPECT_FALSE(t.Contains(kNeeded)) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalScreenSize, ADialogOpenWhileTheTerminalShrinksIsThereAgainAfterwards) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenOptionsDialog(t));
  const std::string before = t.ScreenText();
  t.Resize(10, 40);
  ASSERT_TRUE(t.WaitForText("this one is 40x10")) << t.Dump();
  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitForText("Default Bootpartition")) << t.Dump();
  t.Settle();
  EXPECT_EQ(t.ScreenText(), before);
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalScreenSize, AtALargerSizeTheWindowAndEveryBoxAreCentred) {
  TTerminalOptions large;
  large.Rows = 43;
  large.Cols = 132;
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {}), large};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  // The desktop is rows 1 to 41: the 80x23 window stands 26 columns in and 9 rows down.
  EXPECT_EQ(t.Text(10, 26, 1), "\xE2\x94\x8C") << t.Dump();
  EXPECT_EQ(t.Text(10, 105, 1), "\xE2\x94\x90") << t.Dump();
  EXPECT_EQ(t.Text(32, 26, 1), "\xE2\x94\x94") << t.Dump();
  EXPECT_EQ(t.Text(t.Rows() - 1, 0, 11), " Alt-X Exit") << "the status line stays at the bottom";

  // A message box: as far from the left edge as from the right, as far from the top line as
  // from the status line.
  t.PressAlt('r');
  ASSERT_TRUE(t.WaitForText("Are you sure to remove partition?")) << t.Dump();
  t.Settle();
  const auto title = t.Find("Confirm");
  ASSERT_TRUE(title) << t.Dump();
  // The box's top corners on its title row (the window behind has only its sides there).
  int leftCol = -1, rightCol = -1;
  for (int c = 0; c < t.Cols(); ++c) {
    if (t.Text(title->Row, c, 1) == "\xE2\x94\x8C" && leftCol < 0) leftCol = c;
    if (t.Text(title->Row, c, 1) == "\xE2\x94\x90") rightCol = c;
  }
  ASSERT_GE(leftCol, 0);
  ASSERT_GT(rightCol, leftCol);
  EXPECT_LE(std::abs(leftCol - (t.Cols() - 1 - rightCol)), 1) << t.Dump();
  int bottomRow = -1;
  for (int r = title->Row + 1; r < t.Rows() && bottomRow < 0; ++r)
    if (t.Text(r, leftCol, 1) == "\xE2\x94\x94") bottomRow = r;
  ASSERT_GT(bottomRow, title->Row) << t.Dump();
  const int above = title->Row - 1;              // desktop rows above the box
  const int below = (t.Rows() - 2) - bottomRow;  // desktop rows below it
  EXPECT_LE(std::abs(above - below), 1) << t.Dump();
  t.Type("n");
  ASSERT_TRUE(t.WaitForTextGone("Are you sure")) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

}  // namespace
}  // namespace veldor::e2e

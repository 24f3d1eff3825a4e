// Typing into veldor's input lines as a newcomer does: the proposal is selected and the first
// key replaces it; sizes take exactly a number and KB or MB, and every refusal shows the forms
// (or, for a number too large, the maximum); a type code is hexadecimal in its usual forms, and
// cancelling its question cancels the Ok.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);  // about 10 MB, 29 MB free behind it

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The upper list's line i (rows 3 to 15, text from column 4).
std::string PrimaryLine(const TTerminal& t, int i) {
  return TrimRight(t.Text(3 + i, 4, 58));
}

// Add partition, the free area, Add: the size box with its proposal.
::testing::AssertionResult OpenSizeBox(TTerminal& t) {
  t.PressAlt('a');
  if (!t.WaitForText("Add partition...")) return ::testing::AssertionFailure() << t.Dump();
  t.Settle();
  t.Press(TKey::Down);
  t.PressAlt('a');
  if (!t.WaitForText("Enter partition size") || !t.WaitForText("29 MB"))
    return ::testing::AssertionFailure() << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

TEST(TerminalInputLines, TheFirstKeyReplacesTheProposedSize) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenSizeBox(t));
  t.Type("5 mb");
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("5 MB UNKNOWN AS UNKNOWN")) << t.Dump();
  EXPECT_TRUE(t.Contains("24 MB free")) << t.Dump();
}

TEST(TerminalInputLines, ACursorKeyKeepsTheProposalForEditing) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenSizeBox(t));
  // "29 MB": Home, then a 1 in front gives 129 MB, more than the area holds.
  t.Press(TKey::Home);
  t.Type("1");
  ASSERT_TRUE(t.WaitForText("129 MB")) << t.Dump();
  t.Press(TKey::Enter);
  EXPECT_TRUE(t.WaitForText("Sorry, maximum is")) << t.Dump();
}

TEST(TerminalInputLines, SizesAreReadStrictlyAndEveryRefusalShowsTheForms) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenSizeBox(t));
  struct TCase {
    const char* Typed;
    const char* Message;
  };
  const TCase cases[] = {
      {"3 MBxyz", "Illegal character in input field"},
      {"20", "What is it, MB or KB?"},
      {"5m", "What is it, MB or KB?"},
  };
  for (const TCase& c : cases) {
    t.Type(c.Typed);
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForText(c.Message)) << c.Typed << t.Dump();
    EXPECT_TRUE(t.Contains("Sizes are a number and KB or MB: 20 MB,")) << c.Typed << t.Dump();
    EXPECT_TRUE(t.Contains("20MB,")) << c.Typed << t.Dump();
    EXPECT_TRUE(t.Contains("512 kb")) << c.Typed << t.Dump();
    t.Press(TKey::Enter);
    // The size box comes back with the refused text, selected.
    ASSERT_TRUE(t.WaitForText("Enter partition size")) << t.Dump();
    ASSERT_TRUE(t.WaitForTextGone(c.Message)) << t.Dump();
    t.Settle();
  }
  t.Type("2 KB");
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("2 KB UNKNOWN AS UNKNOWN")) << t.Dump();
  EXPECT_FALSE(t.Contains("MBxyz")) << t.Dump();
}

// Ten digits fit the box but no size: the answer says the number is too large and names the
// most the free part takes, then the box comes back with the digits.
TEST(TerminalInputLines, ANumberTooLargeToHoldIsNotAnIllegalCharacter) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenSizeBox(t));
  t.Type("9999999999");
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("Number too large: maximum is 30240 kB")) << t.Dump();
  EXPECT_FALSE(t.Contains("Illegal character")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("Enter partition size")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextGone("Number too large")) << t.Dump();
  EXPECT_TRUE(t.Contains("9999999999")) << t.Dump();
}

TEST(TerminalInputLines, TypingANameReplacesTheOldOne) {
  TVeldorSession s{InstalledDisk({{kDos, "NONAME"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenEditDialog(t));
  t.Type("DATA");
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLine(t, 0).ends_with(" AS DATA"); })) << t.Dump();
}

TEST(TerminalInputLines, TheFirstKeyReplacesAnAddressAndTheAutobootTime) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenEditDialog(t));
  ASSERT_TRUE(t.Contains("Last Track  19 ")) << t.Dump();
  for (int i = 0; i < 4; ++i) t.Press(TKey::Tab);  // name, then the first address, to Last Track
  t.Type("7");
  EXPECT_TRUE(t.WaitForText("Last Track  7  ")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(OpenOptionsDialog(t));
  ASSERT_TRUE(t.Contains("Autoboot after 60 seconds")) << t.Dump();
  t.Type("5");
  EXPECT_TRUE(t.WaitForText("Autoboot after 5  seconds")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

// The rows holding characters in the colours of a selected text: white on green (a blank's
// foreground does not show, so a blank tells green buttons and selections apart by nothing).
std::set<int> RowsWithSelectedText(const TTerminal& t) {
  std::set<int> rows;
  for (int r = 0; r < t.Rows(); ++r)
    for (int c = 0; c < t.Cols(); ++c) {
      const TCell cell = t.Cell(r, c);
      if (cell.Text != " " && (cell.Foreground == 15 || cell.Foreground == 7) &&
          cell.Background == 2)
        rows.insert(r);
    }
  return rows;
}

TEST(TerminalInputLines, OnlyTheFocusedLineShowsItsSelection) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenEditDialog(t));
  const auto name = t.Find("Name");
  const auto track = t.Find("First Track");
  ASSERT_TRUE(name && track) << t.Dump();
  EXPECT_EQ(RowsWithSelectedText(t), std::set<int>{name->Row}) << t.Dump();
  // Tab: the first track's text is selected; the name left behind shows none, so that one
  // field tells where the next key goes.
  t.Press(TKey::Tab);
  t.Settle();
  EXPECT_EQ(RowsWithSelectedText(t), std::set<int>{track->Row}) << t.Dump();
  t.Type("3");
  t.Settle();
  EXPECT_TRUE(RowsWithSelectedText(t).empty()) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

// An entry of a type the items do not list: its dialog chooses the last item, "other".
const TPartitionEntry kUnlisted = CylinderEntry(0x1F, 0, 19);

// Edit, then Ok: the question for the code.
::testing::AssertionResult AskForTheCode(TTerminal& t) {
  t.PressAlt('e');
  if (!t.WaitForText("Edit Partitition") || !t.WaitForText("1F - other"))
    return ::testing::AssertionFailure() << t.Dump();
  t.Settle();
  t.PressAlt('o');
  if (!t.WaitForText("Enter partition id")) return ::testing::AssertionFailure() << t.Dump();
  t.Settle();
  return ::testing::AssertionSuccess();
}

TEST(TerminalInputLines, TheTypeCodeIsHexadecimalInEachUsualForm) {
  const std::pair<const char*, uint8_t> cases[] = {{"83", 0x83}, {"0x83", 0x83}, {"0b", 0x0B}};
  for (const auto& [typed, code] : cases) {
    TVeldorSession s{InstalledDisk({{kUnlisted, "DOS"}}, {})};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    ASSERT_TRUE(AskForTheCode(t));
    EXPECT_TRUE(t.Contains("Enter partition id  1Fh")) << t.Dump();
    t.Type(typed);
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << typed << t.Dump();
    ASSERT_TRUE(s.Save([&] { return ReadMasterBoot(s.Image()).PrimarySlot(1).SysType == code; }))
        << typed;
  }
}

TEST(TerminalInputLines, EscAndCancelOnTheCodeQuestionCancelTheOk) {
  TVeldorSession s{InstalledDisk({{kUnlisted, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(AskForTheCode(t));
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Enter partition id")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("Edit Partitition")) << "the dialog stays open" << t.Dump();
  EXPECT_FALSE(t.Contains("Enter partition id")) << "and is not asked again" << t.Dump();
  // Ok asks again; its Cancel button (Tab from the field past OK) does the same.
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForText("Enter partition id")) << t.Dump();
  t.Settle();
  t.Press(TKey::Tab);
  t.Press(TKey::Tab);
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("Enter partition id")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("Edit Partitition")) << t.Dump();
  t.PressAlt('c');
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  t.Settle();
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  EXPECT_TRUE(PrimaryLine(t, 0).ends_with("UNKNOWN TYPE 1Fh AS DOS")) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

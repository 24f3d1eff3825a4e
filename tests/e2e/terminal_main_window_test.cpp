// veldor in a real terminal: the main window on a disk with and without the boot manager,
// Remove, Reload, Save and Exit as a person types them, and the bytes on the image afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/pairing_record.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

// The ten buttons of the main window and the screen rows of their labels (the window starts
// on row 1, under the top-row line).
struct TButtonRow {
  const char* Label;
  int Row;
};
constexpr TButtonRow kButtons[] = {
    {"Add", 2},    {"Edit", 4},     {"Remove", 6},     {"Reload", 8},   {"Save", 10},
    {"Dummy", 12}, {"Install", 15}, {"DeInstall", 17}, {"Options", 19}, {"Exit", 21}};

// Upper list: rows 3 to 15; lower list: rows 18 to 21. The text of a line starts in column 4
// and the list shows 58 of its characters.
constexpr int kPrimaryFirstRow = 3;
constexpr int kBootFirstRow = 18;
constexpr int kListColumn = 4;
constexpr int kListWidth = 58;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> ListLines(const TTerminal& t, int firstRow, int rows) {
  std::vector<std::string> lines;
  for (int r = firstRow; r < firstRow + rows; ++r) {
    std::string line = TrimRight(t.Text(r, kListColumn, kListWidth));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}
std::vector<std::string> PrimaryLines(const TTerminal& t) {
  return ListLines(t, kPrimaryFirstRow, 13);
}
std::vector<std::string> BootLines(const TTerminal& t) {
  return ListLines(t, kBootFirstRow, 4);
}

// Remove of the focused one of three entries, answered Yes: two lines are left.
::testing::AssertionResult RemoveOneOfThree(TTerminal& t) {
  const ::testing::AssertionResult removed = RemoveFocusedEntry(t);
  if (!removed) return removed;
  if (!t.WaitUntil([&] { return PrimaryLines(t).size() == 2; }))
    return ::testing::AssertionFailure() << "the entry stays:" << t.Dump();
  return ::testing::AssertionSuccess();
}

// The cell of a button's last letter (never its hot key).
TCell LabelCell(const TTerminal& t, const TButtonRow& b) {
  const std::string row = t.Text(b.Row, 64, 16);
  const size_t at = row.find(b.Label);
  if (at == std::string::npos) return {};
  return t.Cell(b.Row, 64 + static_cast<int>(at + std::string(b.Label).size()) - 1);
}

// A greyed button: dark grey text straight on the window's grey, no button face (the
// theme's inactive button colours).
bool Greyed(const TTerminal& t, const TButtonRow& b) {
  const TCell c = LabelCell(t, b);
  return c.Foreground == 8 && c.Background == 7;
}

std::set<std::string> GreyedButtons(const TTerminal& t) {
  std::set<std::string> greyed;
  for (const auto& b : kButtons)
    if (Greyed(t, b)) greyed.insert(b.Label);
  return greyed;
}

// The focused button is the one whose face colour no other button shares; empty when the
// focus is elsewhere.
std::string FocusedButton(const TTerminal& t) {
  std::map<int, std::vector<std::string>> byBackground;
  for (const auto& b : kButtons) byBackground[LabelCell(t, b).Background].push_back(b.Label);
  std::string focused;
  for (const auto& [bg, labels] : byBackground)
    if (labels.size() == 1 && bg != 7) focused = labels.front();
  return focused;
}

// Waits until the given button has the focus ("" for none), as the screen may lag a key.
::testing::AssertionResult FocusReaches(TTerminal& t, const std::string& button) {
  if (t.WaitUntil([&] { return FocusedButton(t) == button; })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "focus on '" << FocusedButton(t) << "', not '" << button << "'" << t.Dump();
}

// ---- Disks

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);        // 10048 KB
const TPartitionEntry kNt = CylinderEntry(0x07, 20, 39);        // 10080 KB
const TPartitionEntry kOther = CylinderEntry(0x83, 40, 59);     // 10080 KB, Linux
const TPartitionEntry kExtended = CylinderEntry(0x05, 60, 79);  // 10080 KB

TPartitionEntry Active(TPartitionEntry e) {
  e.BootIndicator = 0x80;
  return e;
}

TTestDisk InstalledThree() {
  // The third name holds code page 437 letters: 8Eh is Ä, 94h is ö.
  return InstalledDisk({{kDos, "DOS 6.22"}, {kNt, "Windows NT"}, {kOther, "Linux \x8E\x94"}},
                       {kExtended, Active(kDos)});
}

const std::vector<std::string> kInstalledPrimaryLines = {
    "     10048 KB BIGDOS AS DOS 6.22",
    "     10080 KB HPFS/NTFS AS Windows NT",
    "     10080 KB Linux AS Linux Äö",
};
const std::vector<std::string> kInstalledBootLines = {
    "     10080 KB EXTENDED",
    "     10048 KB BIGDOS",
    "         0 KB unused",
    "         0 KB unused",
};

// ---- The screen as it starts

TEST(TerminalMainWindow, PlainDiskShowsTheBootTableAndGreysSevenButtons) {
  TVeldorSession s{PlainDisk({CylinderEntry(0x06, 0, 39), CylinderEntry(0x04, 40, 79)})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  EXPECT_EQ(TrimRight(t.Row(0)), " Veldor by the VELDOR project");
  // The status line: its item, and on the right the disk's name, size and geometry.
  const std::string status = TrimRight(t.Row(24));
  EXPECT_EQ(status.substr(0, 12), " Alt-X Exit ");
  const std::string disk = s.Image() + "  39 MB  CHS 80,16,63";
  ASSERT_GE(status.size(), disk.size()) << t.Dump();
  EXPECT_EQ(status.substr(status.size() - disk.size()), disk) << t.Dump();
  EXPECT_EQ(status.size(), 79u) << "the information ends one column before the edge";
  EXPECT_NE(t.Row(2).find("Primary partitiontable"), std::string::npos) << t.Dump();
  EXPECT_NE(t.Row(17).find("Boottable"), std::string::npos) << t.Dump();
  EXPECT_TRUE(PrimaryLines(t).empty()) << t.Dump();
  EXPECT_EQ(BootLines(t),
            (std::vector<std::string>{"     20128 KB BIGDOS", "     20160 KB FAT 16",
                                      "         0 KB unused", "         0 KB unused"}))
      << t.Dump();
  EXPECT_EQ(GreyedButtons(t), (std::set<std::string>{"Add", "Edit", "Remove", "Reload", "Save",
                                                     "Dummy", "DeInstall"}))
      << t.Dump();
  // The rest of each boot-table line ("!" and the slot digit) lies past the list's 58 columns;
  // the column after the list holds its scroll bar, blank while the lines fit.
  EXPECT_EQ(t.Text(kBootFirstRow, kListColumn + kListWidth, 1), " ");
  EXPECT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

TEST(TerminalMainWindow, InstalledDiskShowsBothTablesWithNamesAndNoGreyedButton) {
  TVeldorSession s{InstalledThree()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  EXPECT_EQ(PrimaryLines(t), kInstalledPrimaryLines) << t.Dump();
  EXPECT_EQ(BootLines(t), kInstalledBootLines) << t.Dump();
  EXPECT_TRUE(GreyedButtons(t).empty()) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

// A terminal that answers ENQ (PuTTY with its name, an xterm with an answerbackString) gets
// the same window, and the answer never arrives as typed keys.
TEST(TerminalMainWindow, TerminalsAnsweringEnqShowTheSameWindow) {
  TVeldorSession plain{InstalledThree()};
  ASSERT_TRUE(plain.WaitForWindow());
  // The status line names each session's own image; the rows above it are compared.
  const auto above = [](std::vector<std::string> rows) {
    rows.pop_back();
    return rows;
  };
  const std::vector<std::string> expected = above(plain.T().Screen());
  ASSERT_TRUE(plain.Quit());
  for (const char* answer : {"PuTTY", "vt100"}) {
    SCOPED_TRACE(answer);
    TTerminalOptions options;
    options.Answerback = answer;
    TVeldorSession s{InstalledThree(), options};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    EXPECT_EQ(above(t.Screen()), expected) << t.Dump();
    EXPECT_NE(t.Row(24).find(s.Image()), std::string::npos) << t.Dump();
    // The keyboard goes on working: Remove asks, No leaves the tables as they are.
    ASSERT_TRUE(AnswerRemove(t, [](TTerminal& k) { k.Type("n"); }));
    EXPECT_EQ(PrimaryLines(t), kInstalledPrimaryLines) << t.Dump();
    EXPECT_TRUE(s.Quit());
    EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  }
}

TEST(TerminalMainWindow, ButtonsStandInTheirRowsAndColumns) {
  TVeldorSession s{InstalledThree()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  for (const auto& b : kButtons) {
    const auto at = t.Row(b.Row).find(b.Label);
    ASSERT_NE(at, std::string::npos) << b.Label << t.Dump();
    // Each button face spans columns 66 to 77 (designed 65-78 with its shadow), label centred.
    const TCell left = t.Cell(b.Row, 66), right = t.Cell(b.Row, 77);
    EXPECT_EQ(left.Background, LabelCell(t, b).Background) << b.Label << t.Dump();
    EXPECT_NE(right.Background, left.Background) << b.Label << t.Dump();
  }
  // Row 14 between Dummy and Install is empty.
  EXPECT_EQ(TrimRight(t.Text(14, 64, 15)), "") << t.Dump();
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalMainWindow, TabVisitsEnabledButtonsThenBothLists) {
  TVeldorSession s{PlainDisk({CylinderEntry(0x06, 0, 39)})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  // The first control that takes the focus has it; disabled buttons are skipped.
  EXPECT_TRUE(FocusReaches(t, "Install"));
  t.Press(TKey::Tab);
  EXPECT_TRUE(FocusReaches(t, "Options"));
  t.Press(TKey::Tab);
  EXPECT_TRUE(FocusReaches(t, "Exit"));
  const TCell bootLineUnfocused = t.Cell(kBootFirstRow, kListColumn + 6);
  t.Press(TKey::Tab);  // the upper list
  EXPECT_TRUE(FocusReaches(t, ""));
  EXPECT_EQ(t.Cell(kBootFirstRow, kListColumn + 6).Background, bootLineUnfocused.Background);
  t.Press(TKey::Tab);  // the lower list: its focused line changes colour
  EXPECT_TRUE(t.WaitUntil([&] {
    return t.Cell(kBootFirstRow, kListColumn + 6).Background != bootLineUnfocused.Background;
  })) << t.Dump();
  EXPECT_TRUE(FocusReaches(t, ""));
  t.Press(TKey::Tab);
  EXPECT_TRUE(FocusReaches(t, "Install"));
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalMainWindow, F10OpensTheAboutBoxWhichOkAndEscClose) {
  TVeldorSession s{PlainDisk({CylinderEntry(0x06, 0, 39)})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  for (const TKey close : {TKey::Enter, TKey::Esc}) {
    t.Press(TKey::F10);
    ASSERT_TRUE(t.WaitForText("About...")) << t.Dump();
    for (const char* line : {"VELDOR", "Management Tool for Ornika-Boot-Manager", "Release 1.60",
                             "Written by VELDOR project", "Boot manager for BIOS", "OK"})
      EXPECT_TRUE(t.Contains(line)) << line << t.Dump();
    // The box's frame stands at columns 16 and 62, rows 5 to 20.
    const auto title = t.Find("About...");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Row, 5);
    EXPECT_EQ(t.Text(12, 16, 1), "│") << t.Dump();
    EXPECT_EQ(t.Text(12, 62, 1), "│") << t.Dump();
    t.Press(close);
    ASSERT_TRUE(t.WaitForTextGone("About...")) << t.Dump();
  }
  // F10 works whichever control has the focus: from Install, Shift-Tab reaches the lower list,
  // then the upper list.
  for (const char* where : {"lower list", "upper list"}) {
    t.Press(TKey::BackTab);
    t.Press(TKey::F10);
    ASSERT_TRUE(t.WaitForText("About...")) << where << t.Dump();
    t.Press(TKey::Esc);
    ASSERT_TRUE(t.WaitForTextGone("About...")) << where << t.Dump();
  }
  EXPECT_TRUE(t.Running());
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalMainWindow, ClickingTheTopRowLineOpensTheAboutBox) {
  TVeldorSession s{PlainDisk({CylinderEntry(0x06, 0, 39)})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.Click(0, 5);
  ASSERT_TRUE(DismissMessage(t, "About..."));
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalMainWindow, TwelveEntriesFillTwelveRowsWithoutScrolling) {
  std::vector<TNamedEntry> twelve;
  for (int i = 0; i < 12; ++i)
    twelve.push_back({CylinderEntry(0x06, 6 * i, 6 * i + 5), "Entry " + std::to_string(i + 1)});
  TVeldorSession s{InstalledDisk(twelve, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  const auto lines = PrimaryLines(t);
  ASSERT_EQ(lines.size(), 12u) << t.Dump();
  EXPECT_EQ(lines.front(), "      2992 KB BIGDOS AS Entry 1");
  EXPECT_EQ(lines.back(), "      3024 KB BIGDOS AS Entry 12");
  EXPECT_EQ(TrimRight(t.Text(kPrimaryFirstRow + 12, kListColumn, kListWidth)), "") << t.Dump();
  // No scroll bar: its column beside the list is blank in every row.
  for (int r = kPrimaryFirstRow; r < kPrimaryFirstRow + 13; ++r)
    EXPECT_EQ(t.Text(r, 62, 1), " ") << r << t.Dump();
  EXPECT_TRUE(s.Quit());
}

// ---- Remove, Reload, Save

TEST(TerminalMainWindow, RemoveAnsweredYesThenSaveWritesTheShiftedTables) {
  TVeldorSession s{InstalledThree()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  // Focus the second line of the upper list (Shift-Tab twice from Add), then Remove.
  t.Press(TKey::BackTab);
  t.Press(TKey::BackTab);
  t.Press(TKey::Down);
  // Yes is the first button.
  ASSERT_TRUE(AnswerRemove(t, [](TTerminal& k) { k.Press(TKey::Enter); }));
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLines(t).size() == 2; })) << t.Dump();
  EXPECT_EQ(PrimaryLines(t),
            (std::vector<std::string>{kInstalledPrimaryLines[0], kInstalledPrimaryLines[2]}));
  EXPECT_EQ(BootLines(t), kInstalledBootLines);
  // Nothing is written before Save.
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());

  t.PressAlt('s');
  ASSERT_TRUE(t.WaitUntil([&] { return GreyedButtons(t).count("Save") == 1; })) << t.Dump();
  EXPECT_EQ(GreyedButtons(t), std::set<std::string>{"Save"}) << t.Dump();
  const TMasterBoot mb = ReadMasterBoot(s.Image());
  const TManagerImage mi = ReadManager(s.Image());
  EXPECT_EQ(mb.PrimarySlot(1), Active(kDos));
  EXPECT_EQ(mb.PrimarySlot(2), Active(kOther));
  for (int k = 3; k <= kPrimarySlots; ++k) EXPECT_EQ(mb.PrimarySlot(k), TPartitionEntry{}) << k;
  const TMasterBoot before = InstalledThree().MasterBoot;
  for (int d = 1; d <= kBootSlots; ++d) EXPECT_EQ(mb.BootSlot(d), before.BootSlot(d)) << d;
  EXPECT_EQ(GetEntryName(mi, 1), "DOS 6.22");
  EXPECT_EQ(GetEntryName(mi, 2), "Linux \x8E\x94");
  EXPECT_EQ(CountPrimaryEntries(mi), 2);
  EXPECT_EQ(mi.Record(3)[0], kFrameBottomLeft);
  EXPECT_EQ(mi.Record(4)[0], 0x00);
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalMainWindow, SaveSetsBit7OfUsedPrimarySlotsOnly) {
  TVeldorSession s{InstalledThree()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.PressAlt('s');
  ASSERT_TRUE(t.WaitUntil([&] { return GreyedButtons(t).count("Save") == 1; })) << t.Dump();
  std::vector<uint8_t> expected = s.Original();
  for (size_t k = 0; k < 3; ++k) expected[mbr_offset::kPrimaryTable + kEntrySize * k] |= 0x80;
  // Sector 5 also carries the record that ties the boot manager to the sector 1 just written.
  TMasterBoot mb;
  TManagerImage mi;
  std::copy_n(expected.begin(), 512, mb.Bytes.begin());
  std::copy_n(expected.begin() + 512, 2048, mi.Bytes.begin());
  StampPairingRecord(mb, mi);
  std::copy(mi.Bytes.begin(), mi.Bytes.end(), expected.begin() + 512);
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), expected);
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalMainWindow, RemoveNotAnsweredYesChangesNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TTerminal&)> Answer;
  };
  const TCase cases[] = {
      {"No", [](TTerminal& t) { t.Type("n"); }},
      {"Cancel", [](TTerminal& t) { t.Type("c"); }},
      {"Esc", [](TTerminal& t) { t.Press(TKey::Esc); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVeldorSession s{InstalledThree()};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    ASSERT_TRUE(AnswerRemove(t, c.Answer));
    t.Settle();
    EXPECT_EQ(PrimaryLines(t), kInstalledPrimaryLines) << t.Dump();
    EXPECT_TRUE(GreyedButtons(t).empty()) << t.Dump();
    EXPECT_TRUE(s.Quit());
    EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  }
}

TEST(TerminalMainWindow, ReloadAfterAnUnsavedRemoveBringsTheEntryBack) {
  TVeldorSession s{InstalledThree()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(RemoveOneOfThree(t));
  EXPECT_EQ(PrimaryLines(t),
            (std::vector<std::string>{kInstalledPrimaryLines[1], kInstalledPrimaryLines[2]}));
  t.PressAlt('l');
  // Reload asks before it drops the removal.
  ASSERT_TRUE(t.WaitForText("Reload track 0 and drop them?")) << t.Dump();
  t.Settle();
  t.Type("y");
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLines(t).size() == 3; })) << t.Dump();
  EXPECT_EQ(PrimaryLines(t), kInstalledPrimaryLines) << t.Dump();
  EXPECT_EQ(GreyedButtons(t), (std::set<std::string>{"Reload", "Save"})) << t.Dump();
  EXPECT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

TEST(TerminalMainWindow, RemovingEveryEntryGreysEditAndRemove) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}}, {kExtended})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  // Remove has the focus when it is greyed: the focus moves on and the keys still work.
  t.Press(TKey::Tab);
  t.Press(TKey::Tab);
  EXPECT_TRUE(FocusReaches(t, "Remove"));
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("Are you sure to remove partition?")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLines(t).empty(); })) << t.Dump();
  EXPECT_EQ(GreyedButtons(t), (std::set<std::string>{"Edit", "Remove"})) << t.Dump();
  EXPECT_TRUE(FocusReaches(t, "Reload"));
  t.Press(TKey::Tab);
  EXPECT_TRUE(FocusReaches(t, "Save"));
  EXPECT_TRUE(s.QuitDroppingChanges());
}

// ---- Ending

// With a change not saved, each way out asks first; Yes ends without writing.
TEST(TerminalMainWindow, AltXExitAndTheStatusItemEndWithoutSavingOnceAnswered) {
  struct TCase {
    const char* Name;
    std::function<void(TTerminal&)> Quit;
  };
  const TCase cases[] = {
      {"Alt-X", [](TTerminal& t) { t.PressAlt('x'); }},
      {"Exit button", [](TTerminal& t) { t.Type("x"); }},  // a button has the focus
      {"click on the status line", [](TTerminal& t) { t.Click(24, 3); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVeldorSession s{InstalledThree()};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    ASSERT_TRUE(RemoveOneOfThree(t));
    c.Quit(t);
    EXPECT_TRUE(TVeldorSession::AnswerDropAndExit(t));
    EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
  }
}

TEST(TerminalMainWindow, EscOnTheMainWindowDoesNothing) {
  TVeldorSession s{InstalledThree()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  const std::string before = t.ScreenText();
  t.Press(TKey::Esc);
  t.Settle();
  EXPECT_TRUE(t.Running());
  EXPECT_EQ(t.ScreenText(), before);
  EXPECT_TRUE(s.Quit());
}

// ---- Failures of the disk

TEST(TerminalMainWindow, AFailedTrackZeroReadIsReportedAtStart) {
  TTestDir dir;
  const std::string image = dir.File("short.img");
  // Two sectors only, and a geometry of one sector per track that the image holds: sectors 2 to
  // 5 lie outside the geometry. (A geometry reaching past the image is refused at start.)
  std::vector<uint8_t> bytes(1024, 0);
  bytes[510] = 0x55;
  bytes[511] = 0xAA;
  WriteFileBytes(image, bytes);
  TTerminal t{VeldorPath(), {"--geometry", "1,1,1", image}};
  ASSERT_TRUE(t.WaitForText("Reading track 0 of")) << t.Dump();
  EXPECT_TRUE(t.Contains("short.img")) << t.Dump();
  EXPECT_TRUE(t.Contains("04h")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("Reading track 0 of")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadFileBytes(image), bytes);
}

}  // namespace
}  // namespace veldor::e2e

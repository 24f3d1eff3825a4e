// The overview dialog in a real terminal: Add carves a partition out of a free area, Ok puts
// it into the primary table, Edit gives it its type and name and Save writes it; in dummy mode
// the old dummy goes when the dialog opens and tagged lines become a new one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disk/type_names.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/table_lines_oracle.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

const TDriveGeometry kGeometry = GeometryFromCounts(kTestGeometry);  // last sector 80639
const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);             // 63..20159

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The upper list's line i (rows 3 to 15, text from column 4).
std::string PrimaryLine(const TTerminal& t, int i) {
  return TrimRight(t.Text(3 + i, 4, 58));
}
// The lower list's line i (rows 18 to 21).
std::string BootLine(const TTerminal& t, int i) {
  return TrimRight(t.Text(18 + i, 4, 58));
}

// The overview's list: the text of its lines, read from the row under its label.
std::vector<std::string> AreaLines(const TTerminal& t) {
  std::vector<std::string> lines;
  const auto title = t.Find("partition overview");
  if (!title) return lines;
  for (int row = title->Row + 1; row < title->Row + 17; ++row) {
    // The lines begin one column right of the label's text (the list stands one column right
    // of the label, and both indent their text by one).
    std::string line = TrimRight(t.Text(row, title->Col + 1, 48));
    if (line.empty() || line.find("│") != std::string::npos) break;
    lines.push_back(line);
  }
  return lines;
}

TEST(TerminalOverview, AddedPartitionTakesTheStartOfTheFreeAreaAndIsEditedAndSaved) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  const TMasterBoot before = ReadMasterBoot(s.Image());

  ASSERT_TRUE(OpenOverview(t));
  EXPECT_TRUE(t.Contains("39 MB with 80 tracks, 16 sides, 63 sectors")) << t.Dump();
  EXPECT_EQ(AreaLines(t),
            (std::vector<std::string>{"     10048 KB BIGDOS AS DOS 6.22", "        29 MB free"}))
      << t.Dump();

  // The free area (20160..80639), then Add: the size box proposes the area's size.
  t.Press(TKey::Down);
  t.PressAlt('a');
  ASSERT_TRUE(t.WaitForText("Enter partition size")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("Add Partition...")) << t.Dump();
  EXPECT_TRUE(t.Contains("29 MB")) << t.Dump();
  for (int i = 0; i < 10; ++i) t.Press(TKey::Backspace);
  t.Type("10 mb");
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("UNKNOWN AS UNKNOWN")) << t.Dump();
  t.Settle();
  EXPECT_EQ(AreaLines(t),
            (std::vector<std::string>{"     10048 KB BIGDOS AS DOS 6.22",
                                      "        10 MB UNKNOWN AS UNKNOWN", "        19 MB free"}))
      << t.Dump();

  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return !PrimaryLine(t, 1).empty(); })) << t.Dump();
  EXPECT_EQ(PrimaryLine(t, 1), "     10240 KB DUMMY AS NONAME") << t.Dump();
  EXPECT_EQ(ReadMasterBoot(s.Image()), before) << "nothing reaches the disk before Save";

  // Edit the new entry: name DATA, type FAT 16 (the new entry's type FFh checks the last item).
  t.Press(TKey::BackTab);
  t.Press(TKey::BackTab);
  t.Press(TKey::Down);
  ASSERT_TRUE(OpenEditDialog(t));
  for (int i = 0; i < 8; ++i) t.Press(TKey::Backspace);
  t.Type("DATA");
  for (int i = 0; i < 7; ++i) t.Press(TKey::Tab);
  for (int i = 0; i < 11; ++i) t.Press(TKey::Up);
  t.Press(TKey::Space);
  ASSERT_TRUE(t.WaitForText("(\xE2\x80\xA2) 04 - FAT 16")) << t.Dump();
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLine(t, 1).find("DATA") != std::string::npos; }))
      << t.Dump();
  EXPECT_EQ(PrimaryLine(t, 1), "     10240 KB FAT 16 AS DATA") << t.Dump();

  t.PressAlt('s');
  ASSERT_TRUE(t.WaitUntil([&] { return ReadMasterBoot(s.Image()).PrimarySlot(2).Used(); }))
      << t.Dump();
  ASSERT_TRUE(s.Quit());

  // 10 MB from the start of the free area: sectors 20160 (20/0/1) to 40639 (40/5/5).
  const TMasterBoot mb = ReadMasterBoot(s.Image());
  const TManagerImage mi = ReadManager(s.Image());
  const TPartitionEntry e = mb.PrimarySlot(2);
  EXPECT_EQ(EntryFirstSector(kGeometry, e), 20160);
  EXPECT_EQ(EntryLastSector(kGeometry, e), 40639);
  EXPECT_EQ(e, (TPartitionEntry{0x80, 0, 1, 20, 0x04, 5, 5, 40, 20160, 20480}));
  TPartitionEntry dos = kDos;
  dos.BootIndicator = 0x80;
  EXPECT_EQ(mb.PrimarySlot(1), dos);
  EXPECT_FALSE(mb.PrimarySlot(3).Used());
  for (int d = 1; d <= kBootSlots; ++d) EXPECT_EQ(mb.BootSlot(d), before.BootSlot(d)) << d;
  EXPECT_EQ(CountPrimaryEntries(mi), 2);
  EXPECT_EQ(GetEntryName(mi, 2), "DATA");
  EXPECT_EQ(mi.Record(2)[0], kFrameVertical);
  EXPECT_EQ(mi.Record(3)[0], kFrameBottomLeft);
  EXPECT_EQ(mi.Record(4)[0], 0);
  EXPECT_EQ(testing::PrimaryTableLines(mb, mi),
            (TLineList{"     10048 KB BIGDOS AS DOS 6.22", "     10240 KB FAT 16 AS DATA"}));
}

TEST(TerminalOverview, DummyDialogRemovesTheOldDummyAndMakesOneOfTheTaggedRun) {
  // Boot table: DOS in slot 1, a dummy in slot 3 from an earlier run.
  const TPartitionEntry oldDummy = CylinderEntry(kTypeDummy, 40, 49);
  TVeldorSession s{InstalledDisk({}, {kDos, {}, oldDummy})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  EXPECT_EQ(BootLine(t, 2), "      5040 KB DUMMY") << t.Dump();

  t.PressAlt('d');
  ASSERT_TRUE(t.WaitForText("Removing old dummy partitons")) << t.Dump();
  EXPECT_FALSE(t.Contains("Dummy partitions...")) << "the message comes before the dialog";
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("Dummy partitions...")) << t.Dump();
  t.Settle();
  EXPECT_EQ(AreaLines(t), (std::vector<std::string>{"     10048 KB BIGDOS", "        29 MB free"}))
      << t.Dump();

  // Tag the free area (a warning), then Ok: one dummy over it in slot 3.
  t.Press(TKey::Down);
  t.PressAlt('t');
  // The box wraps the message after "overlapping".
  ASSERT_TRUE(DismissMessage(t, "Tagging this partition may cause an overlapping"));
  t.Settle();
  EXPECT_EQ(AreaLines(t)[1], "#       29 MB free") << t.Dump();
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForTextGone("Dummy partitions...")) << t.Dump();
  ASSERT_TRUE(t.WaitUntil([&] { return BootLine(t, 2) == "     30240 KB DUMMY"; })) << t.Dump();

  t.PressAlt('s');
  ASSERT_TRUE(t.WaitUntil([&] { return ReadMasterBoot(s.Image()).BootSlot(3).Used(); }))
      << t.Dump();
  ASSERT_TRUE(s.Quit());
  const TPartitionEntry e = ReadMasterBoot(s.Image()).BootSlot(3);
  EXPECT_EQ(e.SysType, kTypeDummy);
  EXPECT_EQ(EntryFirstSector(kGeometry, e), 20160);
  EXPECT_EQ(EntryLastSector(kGeometry, e), 80639);
  EXPECT_EQ(e.SectorCount, 60480u);
}

}  // namespace
}  // namespace veldor::e2e

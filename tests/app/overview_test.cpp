/*
 * Covers the partition overview in Add mode: the lines it builds, the parsing of a typed size, and
 * what Add and Ok do. Add works on the focused line and changes just the dialog's own list of
 * areas; Ok then writes the areas marked new into the primary table. ShowLines has to run before
 * the dialog is built, because the areas come from the model it takes. Answers are queued in the
 * prompts before Add runs, and nullopt cancels the size box. Throughout, 1 KB is 2 sectors and 1
 * MB is 2048.
 */
#include "app/overview.h"

#include <gtest/gtest.h>

#include "disk/type_names.h"
#include "tests/app/overview_fixture.h"
#include "tests/support/table_lines_oracle.h"

namespace veldor {
namespace {

using testing::kOverviewGeometry;
using testing::TOverviewFixture;

// Builds the number column the lines start with: ten characters wide, so 10 has eight blanks
// before it.
std::string Line(int64_t number, const std::string& rest) {
  return RightAligned10(number) + rest;
}

TEST(OverviewGeometry, ShowsSizeInMegabytesAndTheCounts) {
  // The first two numbers are the highest track and side counted from zero, so 1023 and 15 mean
  // 1024 and 16. The size is rounded down: 1024 * 16 * 63 = 1032192 sectors are exactly 504 MB,
  // while 100 * 16 * 63 = 100800 sectors are 49.2 MB and show as 49.
  EXPECT_EQ(GeometryLine({1023, 15, 63}), "504 MB with 1024 tracks, 16 sides, 63 sectors");
  EXPECT_EQ(GeometryLine({99, 15, 63}), "49 MB with 100 tracks, 16 sides, 63 sectors");
  EXPECT_EQ(GeometryLine({1023, 254, 63}), "8032 MB with 1024 tracks, 255 sides, 63 sectors");
}

TEST(OverviewLines, FreeAndNewAreasShowTheirSizeTableAreasTheMainWindowLine) {
  TOverviewFixture f;
  // Leaves 63 to 2108 free, which is 2046 sectors or 1023 KB. The partition itself has 7971
  // sectors, shown as 3985 KB.
  f.AddPrimary(2109, 10079, 0x06, "DOS 6.22");
  // Takes 20480 sectors, so the last free area starts at 30560 and has 70240 sectors, 34 MB when
  // rounded down.
  f.SetBoot(1, 10080, 30559, 0x04);
  f.SetBoot(2, 2109, 10079, 0x06);  // the last selection: never listed
  f.ShowLines();
  // A name given in the edit dialog and not saved yet.
  f.State.Tables.EditPrimaryEntry(1, f.State.Tables.PrimaryRow(1).Entry,
                                  "changed by the edit dialog");
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  EXPECT_EQ(
      overview.AreaList.Lines,
      (TLineList{Line(1023, " KB free"), Line(3985, " KB BIGDOS AS changed by the edit dialog"),
                 BootLines(f.State.Tables.Model())[0], Line(34, " MB free")}));
  EXPECT_EQ(overview.AreaList.Focused, 0);
}

TEST(OverviewLines, WithoutTheBootManagerOnlyTheBootTableIsShown) {
  TOverviewFixture f(false);
  // Must not appear: without the boot manager the primary table is left out, and these sectors are
  // reported by what the boot table says about them.
  f.AddPrimary(2109, 10079, 0x06, "DOS 6.22");
  f.SetBoot(1, 63, 1007, 0x01);
  f.SetBoot(3, 2016, 3023, 0x06);
  // A dummy entry in the boot table counts as free space, so the last free area runs from 3024 to
  // the end of the disk: 97776 sectors, 47 MB.
  f.SetBoot(4, 5040, 6047, kTypeDummy);
  f.ShowLines();
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  // BootLines keeps a line for an empty slot too, so slot 3 is found at index 2 although slot 2 is
  // unused.
  EXPECT_EQ(overview.AreaList.Lines,
            (TLineList{BootLines(f.State.Tables.Model())[0], Line(504, " KB free"),
                       BootLines(f.State.Tables.Model())[2], Line(47, " MB free")}));
}

TEST(OverviewSizeEntry, ReadsNumberAndUnit) {
  using TStatus = TSizeEntry::TStatus;
  struct TCase {
    const char* Text;
    TStatus Status;
    int64_t Sectors;
  };
  // Blanks may stand before the number and after the unit, but no more than one between them. A $
  // marks hexadecimal: "$10 KB" is 16 KB, which is 32 sectors. A missing or incomplete unit has
  // its own status, apart from characters that do not belong in a size.
  const TCase cases[] = {
      {"500 KB", TStatus::Ok, 1000},
      {"500KB", TStatus::Ok, 1000},
      {"  2 MB", TStatus::Ok, 4096},
      {"$10 KB", TStatus::Ok, 32},
      {"1023 KB", TStatus::Ok, 2046},
      {"2097151 MB", TStatus::Ok, int64_t{2097151} * 2048},  // no 32-bit wrap
      {"500", TStatus::NoUnit, 0},
      {"500 K", TStatus::NoUnit, 0},
      {"5 B", TStatus::NoUnit, 0},
      {"5M", TStatus::NoUnit, 0},
      {"20 MB  ", TStatus::Ok, 40960},
      {"3 MBXYZ", TStatus::Illegal, 0},
      {"3 KBMB", TStatus::Illegal, 0},
      {"3  MB", TStatus::Illegal, 0},
      {"1 2 MB", TStatus::Illegal, 0},
      {"MB 3", TStatus::Illegal, 0},
      {"XYZ", TStatus::Illegal, 0},
      {"KB", TStatus::Illegal, 0},
      {"  MB", TStatus::Illegal, 0},
      {"1,5 MB", TStatus::Illegal, 0},
      {"9999999999 KB", TStatus::TooLarge, 0},
      {"9999999999", TStatus::TooLarge, 0},
      {"$123456789MB", TStatus::TooLarge, 0},
      {"99999999999X KB", TStatus::Illegal, 0},
      {"-9999999999 KB", TStatus::Range, 0},
      {"0 KB", TStatus::Range, 0},
      {"-3 MB", TStatus::Range, 0},
  };
  // Where a text has several faults, one status wins. A stray character goes before a number too
  // large ("99999999999X KB"), a number too large goes before a missing unit ("9999999999"), and a
  // negative number is a range error however large it is.
  for (const TCase& c : cases) {
    const TSizeEntry e = ParseSizeEntry(c.Text);
    EXPECT_EQ(e.Status, c.Status) << c.Text;
    // Sectors counts just for accepted texts; the zeros in the other rows are fillers.
    if (c.Status == TStatus::Ok) {
      EXPECT_EQ(e.Sectors, c.Sectors) << c.Text;
    }
  }
}

// A free area of 2046 sectors (63..2108), a partition, and a free area to the end.
class OverviewAddTest : public ::testing::Test {
 protected:
  // Area 0 is the free part in front, area 1 the partition and area 2 the free part behind it. The
  // tests set the focus by these numbers.
  OverviewAddTest() {
    f_.AddPrimary(2109, 10079, 0x06, "DOS 6.22");
    f_.ShowLines();
  }

  TOverviewFixture f_;
};

TEST_F(OverviewAddTest, OnAPartitionAsksForAFreePart) {
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  f_.Prompts.MessageAnswers = {TAnswer::Ok};
  overview.AreaList.Focused = 1;
  overview.Add();
  EXPECT_EQ(f_.Prompts.Texts(), (std::vector<std::string>{"Select free part of your harddisk"}));
  EXPECT_EQ(f_.Prompts.Messages[0].Kind, TMessageKind::Information);
  // The refusal comes before the size is asked for, so no input box may have opened.
  EXPECT_TRUE(f_.Prompts.Proposals().empty());
}

TEST_F(OverviewAddTest, ProposesTheAreaSizeRefusesMoreAndTakesLowerCaseUnits) {
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  // 2 MB are 4096 sectors against 2046 free ones, so the box comes back with the refused text. 500
  // KB are 1000 sectors and fit.
  f_.Prompts.InputAnswers = {"2 MB", "500 kb"};
  f_.Prompts.MessageAnswers = {TAnswer::Ok};
  overview.Add();
  EXPECT_EQ(f_.Prompts.Proposals(), (std::vector<std::string>{"1023 KB", "2 MB"}));
  EXPECT_EQ(f_.Prompts.Limits(), (std::vector<int>{10, 10}));
  EXPECT_EQ(f_.Prompts.InputTitles,
            (std::vector<std::string>{"Add Partition...", "Add Partition..."}));
  EXPECT_EQ(f_.Prompts.Texts(), (std::vector<std::string>{"Sorry, maximum is 1023 kB"}));
  ASSERT_EQ(overview.Areas().size(), 4u);
  const TDiskArea& made = overview.Areas()[0];
  EXPECT_TRUE(made.IsNew);
  EXPECT_EQ(made.FirstSector, 63);
  EXPECT_EQ(made.LastSector, 63 + 1000 - 1);
  // The rest stays free as an area of its own: 1063 to 2108 are 1046 sectors, 523 KB.
  EXPECT_EQ(overview.Areas()[1].FirstSector, 1063);
  EXPECT_EQ(overview.AreaList.Lines[0], Line(500, " KB UNKNOWN AS UNKNOWN"));
  EXPECT_EQ(overview.AreaList.Lines[1], Line(523, " KB free"));
}

TEST_F(OverviewAddTest, ProposesMegabytesForLargeAreasAndNamesTheMaximumInKilobytes) {
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  f_.Prompts.InputAnswers = {"200 MB", std::nullopt};
  f_.Prompts.MessageAnswers = {TAnswer::Ok};
  overview.AreaList.Focused = 2;  // 10080..100799: 90720 sectors
  overview.Add();
  // 90720 sectors are 44.3 MB. The proposal is rounded down so that it fits, while the maximum is
  // exact in kilobytes: 90720 / 2 = 45360.
  EXPECT_EQ(f_.Prompts.Proposals()[0], "44 MB");
  EXPECT_EQ(f_.Prompts.Texts(), (std::vector<std::string>{"Sorry, maximum is 45360 kB"}));
  EXPECT_EQ(overview.Areas().size(), 3u);
}

TEST_F(OverviewAddTest, TheFocusStaysOnTheLineActedOn) {
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  f_.Prompts.InputAnswers = {"10 MB", std::nullopt};
  overview.AreaList.Focused = 2;  // the free area behind the partition
  overview.Add();
  ASSERT_EQ(overview.AreaList.Lines.size(), 4u);
  EXPECT_EQ(overview.AreaList.Focused, 2);
  EXPECT_EQ(overview.AreaList.Lines[2], "        10 MB UNKNOWN AS UNKNOWN");
  // A cancelled size leaves the focus where it was too.
  overview.AreaList.Focused = 3;
  overview.Add();
  EXPECT_EQ(overview.AreaList.Focused, 3);
  EXPECT_EQ(overview.AreaList.Lines.size(), 4u);
}

TEST_F(OverviewAddTest, RefusedSizesAskAgainWithTheUpperCasedTextAndMakeNoArea) {
  // Both refusals of a text that is no size show the forms a size takes.
  const std::string kNoUnit =
      "What is it, MB or KB?\nSizes are a number and KB or MB: 20 MB, 20MB, 512 kb";
  const std::string kIllegal =
      "Illegal character in input field\nSizes are a number and KB or MB: 20 MB, 20MB, 512 kb";
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  const TLineList before = overview.AreaList.Lines;
  // Add keeps asking until a size is accepted or the box is cancelled, so the list has to end with
  // nullopt. Each refused text becomes the next proposal.
  f_.Prompts.InputAnswers = {"500", "", "x kb", "0 kb", "-2 mb", std::nullopt};
  f_.Prompts.MessageAnswers = {TAnswer::Ok, TAnswer::Ok, TAnswer::Ok, TAnswer::Ok, TAnswer::Ok};
  overview.Add();
  EXPECT_EQ(f_.Prompts.Proposals(),
            (std::vector<std::string>{"1023 KB", "500", "", "X KB", "0 KB", "-2 MB"}));
  EXPECT_EQ(f_.Prompts.Texts(),
            (std::vector<std::string>{kNoUnit, kIllegal, kIllegal, "Range error in input field",
                                      "Range error in input field"}));
  // Messages stand in the order of the answers: 0 is the missing unit, a mere notice, 2 the
  // illegal character and 3 the size of zero.
  const auto& m = f_.Prompts.Messages;
  EXPECT_EQ(m[0].Kind, TMessageKind::Information);
  EXPECT_EQ(m[2].Kind, TMessageKind::Error);
  EXPECT_EQ(m[3].Kind, TMessageKind::Error);
  EXPECT_EQ(overview.AreaList.Lines, before);
  EXPECT_EQ(overview.Areas().size(), 3u);
}

// A number too large to hold is no illegal character: the answer names the most the free part
// takes, and the box comes again with the text.
TEST_F(OverviewAddTest, ANumberTooLargeToHoldSaysSoWithTheMaximum) {
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  const TLineList before = overview.AreaList.Lines;
  // The second text has an incomplete unit as well, but the size of the number is what gets
  // reported.
  f_.Prompts.InputAnswers = {"9999999999", "$FFFFFFFFFK", std::nullopt};
  f_.Prompts.MessageAnswers = {TAnswer::Ok, TAnswer::Ok};
  overview.Add();
  EXPECT_EQ(f_.Prompts.Proposals(),
            (std::vector<std::string>{"1023 KB", "9999999999", "$FFFFFFFFFK"}));
  EXPECT_EQ(f_.Prompts.Texts(), (std::vector<std::string>{"Number too large: maximum is 1023 kB",
                                                          "Number too large: maximum is 1023 kB"}));
  for (const auto& m : f_.Prompts.Messages) EXPECT_EQ(m.Kind, TMessageKind::Error);
  EXPECT_EQ(overview.AreaList.Lines, before);
}

TEST_F(OverviewAddTest, ExactlyTheFreeSizeTurnsTheWholeAreaIntoThePartition) {
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
  // 1023 KB are 2046 sectors, just what 63 to 2108 holds, so no empty free area may be listed
  // behind the partition.
  f_.Prompts.InputAnswers = {"1023 KB"};
  overview.Add();
  ASSERT_EQ(overview.AreaList.Lines.size(), 3u);
  EXPECT_EQ(overview.AreaList.Lines[0], Line(1023, " KB UNKNOWN AS UNKNOWN"));
  EXPECT_EQ(overview.Areas()[0].LastSector, 2108);
}

TEST_F(OverviewAddTest, CancelAfterAddChangesNoTableAndNoList) {
  const TMasterBoot mb = f_.State.Tables.MasterBoot();
  const TManagerImage mi = f_.State.Tables.Manager();
  const TLineList primary = PrimaryLines(f_.State.Tables.Model());
  const TLineList boot = BootLines(f_.State.Tables.Model());
  {
    // The dialog object ends with this block without a call of Ok, which is all that Cancel means
    // to the tables.
    TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Add);
    f_.Prompts.InputAnswers = {"100 KB"};
    overview.Add();
    // Makes sure there was a pending partition to drop.
    ASSERT_EQ(overview.Areas().size(), 4u);
  }
  EXPECT_EQ(f_.State.Tables.MasterBoot(), mb);
  EXPECT_EQ(f_.State.Tables.Manager(), mi);
  EXPECT_EQ(PrimaryLines(f_.State.Tables.Model()), primary);
  EXPECT_EQ(BootLines(f_.State.Tables.Model()), boot);
}

TEST(OverviewOk, WritesTheNewPartitionsInDiskOrderAndEnablesEditAndRemove) {
  TOverviewFixture f;
  f.SetBoot(1, 20160, 30239, 0x06);
  f.ShowLines();
  // The starting point for the last checks: with no primary entry Edit is off.
  ASSERT_FALSE(f.State.Commands.IsEnabled(TAction::Edit));
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  // Areas: free 63..20159, the boot-table partition, free 30240..100799.
  f.Prompts.InputAnswers = {"10 MB", "1 MB"};
  // The area further back is filled first, so that slots given in the order of adding would differ
  // from slots given in disk order.
  overview.AreaList.Focused = 2;
  overview.Add();
  overview.AreaList.Focused = 0;
  overview.Add();
  EXPECT_EQ(overview.Ok(), TDialogOutcome::Close);

  const TPartitionEntry first = f.State.Tables.MasterBoot().PrimarySlot(1);
  const TPartitionEntry second = f.State.Tables.MasterBoot().PrimarySlot(2);
  // The range is checked both through the disk geometry and in the entry's own start and count
  // fields, which have to agree. 1 MB from sector 63 ends at 2110.
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, first), 63);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, first), 63 + 2048 - 1);
  EXPECT_EQ(first.FirstSector, 63u);
  EXPECT_EQ(first.SectorCount, 2048u);
  EXPECT_EQ(first.SysType, kTypeDummy);
  EXPECT_EQ(first.BootIndicator, 0);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, second), 30240);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, second), 30240 + 20480 - 1);
  EXPECT_EQ(second.SectorCount, 20480u);
  EXPECT_FALSE(f.State.Tables.MasterBoot().PrimarySlot(3).Used());

  EXPECT_EQ(PrimaryLines(f.State.Tables.Model()),
            (TLineList{Line(1024, " KB DUMMY AS NONAME"), Line(10240, " KB DUMMY AS NONAME")}));
  // Read back from the images the lines name the entries after their type.
  EXPECT_EQ(testing::PrimaryTableLines(f.State.Tables.MasterBoot(), f.State.Tables.Manager()),
            (TLineList{Line(1024, " KB DUMMY AS  DUMMY"), Line(10240, " KB DUMMY AS  DUMMY")}));
  EXPECT_EQ(CountPrimaryEntries(f.State.Tables.Manager()), 2);
  // The bottom row of the menu frame follows the last entry: with two entries it stands in record
  // 3, and record 4 begins with 0.
  EXPECT_EQ(f.State.Tables.Manager().Record(3)[0], kFrameBottomLeft);
  EXPECT_EQ(f.State.Tables.Manager().Record(4)[0], 0);
  // The areas are now new, free, boot table, new, free, so the second partition is at index 3.
  // Once written, an area has its slot number and is no longer marked new.
  EXPECT_EQ(overview.Areas()[0].Slot, 1);
  EXPECT_EQ(overview.Areas()[3].Slot, 2);
  EXPECT_FALSE(overview.Areas()[0].IsNew);
  // Edit and Remove follow from there being an entry to work on.
  EXPECT_TRUE(f.State.Commands.IsEnabled(TAction::Edit));
  EXPECT_TRUE(f.State.Commands.IsEnabled(TAction::Remove));
}

// After a Save (or a Reload) Save and Reload are off; new entries must turn them on again, or
// they could neither be written nor dropped.
TEST(OverviewOk, NewEntriesCanBeSavedAndReloaded) {
  // The round without Add shows that Ok by itself does not turn the commands on; the new entry
  // does.
  for (bool add : {false, true}) {
    SCOPED_TRACE(add);
    TOverviewFixture f;
    f.ShowLines();
    f.State.Commands.Assign({{TAction::Reload, false}, {TAction::Save, false}});
    TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
    if (add) {
      f.Prompts.InputAnswers = {"1 MB"};
      overview.Add();
    }
    EXPECT_EQ(overview.Ok(), TDialogOutcome::Close);
    EXPECT_EQ(f.State.Commands.IsEnabled(TAction::Save), add);
    EXPECT_EQ(f.State.Commands.IsEnabled(TAction::Reload), add);
  }
}

TEST(OverviewOk, NewEntriesFollowTheExistingOnesAndKeepTheirDriveByte) {
  TOverviewFixture f;
  f.AddPrimary(63, 1007, 0x06, "DOS");
  // Left in a free slot by another tool.
  testing::ChangeImages(f.State.Tables,
                        [](TMasterBoot& mb, TManagerImage&) { mb.PrimarySlotBytes(2)[0] = 0x80; });
  f.ShowLines();
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  f.Prompts.InputAnswers = {"4 KB"};
  overview.AreaList.Focused = 1;
  overview.Add();
  overview.Ok();
  const TPartitionEntry e = f.State.Tables.MasterBoot().PrimarySlot(2);
  // Ok fills in range and type but keeps the first byte it finds in the slot. The 4 KB are 8
  // sectors, 1008 to 1015.
  EXPECT_EQ(e.BootIndicator, 0x80);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, e), 1008);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, e), 1015);
  EXPECT_EQ(PrimaryLines(f.State.Tables.Model())[1], Line(4, " KB DUMMY AS NONAME"));
  EXPECT_EQ(GetEntryName(f.State.Tables.Manager(), 1), "DOS");
  EXPECT_EQ(GetEntryName(f.State.Tables.Manager(), 2), " DUMMY");
}

TEST(OverviewAddLimit, NoMorePartitionsThanTheTwelveSlotsHold) {
  TOverviewFixture f;
  // Ten entries from 1008 to 11087 leave one free area before them and one behind, and two slots
  // to fill.
  for (int32_t i = 0; i < 10; ++i) f.AddPrimary(1008 * (i + 1), 1008 * (i + 2) - 1, 0x06, "P");
  f.ShowLines();
  const TPartitionEntry bootSlot1 = f.State.Tables.MasterBoot().BootSlot(1);
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  // Areas: free 63..1007, ten partitions, free 11088..end.
  f.Prompts.InputAnswers = {"1 KB", "1 KB"};
  f.Prompts.MessageAnswers = {TAnswer::Ok};
  overview.Add();  // slot 11
  overview.AreaList.Focused = static_cast<int>(overview.AreaList.Lines.size()) - 1;
  overview.Add();  // slot 12
  // The last line is again the free rest of the area just cut, so the refusal is due to the slots
  // and not to the line chosen.
  overview.AreaList.Focused = static_cast<int>(overview.AreaList.Lines.size()) - 1;
  overview.Add();  // refused
  // The third Add is refused before a size is asked for. The tables still hold ten entries at this
  // point, so the two pending areas are counted as well.
  EXPECT_EQ(f.Prompts.Proposals().size(), 2u);
  EXPECT_EQ(f.Prompts.Texts(),
            (std::vector<std::string>{"Sorry, no free slot left in the primary partitiontable"}));
  EXPECT_EQ(f.Prompts.Messages[0].Kind, TMessageKind::Information);
  overview.Ok();
  EXPECT_EQ(PrimaryLines(f.State.Tables.Model()).size(), 12u);
  EXPECT_EQ(CountPrimaryEntries(f.State.Tables.Manager()), 12);
  // New entries go behind the existing ones and are sorted by sector only among themselves: the
  // one at 63 gets slot 11 although slot 1 starts at 1008.
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, f.State.Tables.MasterBoot().PrimarySlot(11)), 63);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, f.State.Tables.MasterBoot().PrimarySlot(12)),
            11088);
  // A full table must not spill over: slot 13 stays unused, the boot slot keeps its entry, and the
  // frame's bottom row still finds its place in record 13 with the end mark 0 after it.
  EXPECT_FALSE(f.State.Tables.MasterBoot().PrimarySlot(13).Used());
  EXPECT_EQ(f.State.Tables.MasterBoot().BootSlot(1), bootSlot1);
  EXPECT_EQ(f.State.Tables.Manager().Record(13)[0], kFrameBottomLeft);
  EXPECT_EQ(f.State.Tables.Manager().Bytes[mgr_offset::kRecord14EndMark], 0);
}

TEST(OverviewAddLimit, AFullTableRefusesTheFirstAdd) {
  TOverviewFixture f;
  for (int32_t i = 0; i < 12; ++i) f.AddPrimary(1008 * (i + 1), 1008 * (i + 2) - 1, 0x06, "P");
  f.ShowLines();
  const TMasterBoot mb = f.State.Tables.MasterBoot();
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  f.Prompts.MessageAnswers = {TAnswer::Ok};
  overview.Add();
  EXPECT_TRUE(f.Prompts.Proposals().empty());
  EXPECT_EQ(overview.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(f.State.Tables.MasterBoot(), mb);
}

// An entry made for a larger disk: its line says it lies past the end, the free area before it
// ends with the disk, and Add offers no more than that.
TEST(OverviewPastEnd, EntriesBeyondTheDiskAreMarkedAndAddStopsAtTheLastSector) {
  TOverviewFixture f;
  f.AddPrimary(2109, 10079, 0x06, "DOS 6.22");
  // Starts at sector 151200, beyond the last sector 100799, and has 11 * 1008 = 11088 sectors,
  // which is 5544 KB.
  f.AddPrimary(150 * 1008, 161 * 1008 - 1, 0x06, "BIG DISK");
  f.ShowLines();
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  const int64_t free = testing::kOverviewLastSector - 10080 + 1;  // 90720 sectors, 44 MB
  EXPECT_EQ(overview.AreaList.Lines,
            (TLineList{Line(1023, " KB free"), PrimaryLines(f.State.Tables.Model())[0],
                       Line(free / 2048, " MB free"),
                       std::string(kPastDiskPrefix) + PrimaryLines(f.State.Tables.Model())[1]}));
  // Searching backwards from position 0 can match just at the start of the line, so this is a test
  // for the prefix.
  EXPECT_EQ(overview.AreaList.Lines[3].rfind(" past end      5544 KB", 0), 0u)
      << overview.AreaList.Lines[3];
  // 45 MB are 92160 sectors. They would fit in front of the next entry at 151200 but not in the
  // 90720 sectors left on the disk.
  f.Prompts.InputAnswers = {"45 MB", std::nullopt};
  f.Prompts.MessageAnswers = {TAnswer::Ok};
  overview.AreaList.Focused = 2;
  overview.Add();
  EXPECT_EQ(f.Prompts.Texts(),
            (std::vector<std::string>{"Sorry, maximum is " + std::to_string(free / 2) + " kB"}));
  EXPECT_EQ(overview.Areas().size(), 4u) << "nothing made";
}

}  // namespace
}  // namespace veldor

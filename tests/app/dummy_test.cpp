/*
 * Checks how the overview dialog in Dummy mode replaces old dummy partitions with new ones in
 * slots 3 and 4 of the boot table. Opening the dialog empties the slots of old dummies; Tag then
 * marks area lines, and Ok turns a run of neighbouring marked lines into a single entry. The tests
 * fill the tables first, call ShowLines, and only then open the dialog or call the function under
 * test. Results are compared twice, in the master boot image and in the lines drawn from the table
 * model, because both have to change together.
 */
#include "app/dummy_partitions.h"

#include <gtest/gtest.h>

#include "app/overview.h"
#include "disk/type_names.h"
#include "tests/app/overview_fixture.h"
#include "tests/support/change_images.h"

namespace veldor {
namespace {

using testing::kOverviewGeometry;
using testing::TOverviewFixture;

// Whether a rendered area line shows the tag mark.
bool ShowsTagMark(const std::string& line) {
  // An empty line has no first character to compare, so it counts as unmarked.
  return !line.empty() && line[0] == kTagMark;
}

// An emptied slot must equal this entry in every field, so comparing with it also shows that no
// address or sector count was left behind.
const TPartitionEntry kZeroEntry{};

// The argument is a count of sectors of 512 bytes, while the line shows KB: 1008 sectors are 504
// KB.
std::string DummyLine(uint32_t sectors) {
  return SizeText(sectors) + " KB DUMMY";
}

// Slot 3 holds a dummy and slot 4 an ordinary partition, so the test shows that the type decides
// and not the slot number. Slot 4 is copied before the call and compared afterwards, in the image
// and as a line.
TEST(RemoveOldDummies, EmptiesDummySlotsAfterSayingSoAndLeavesTheRest) {
  TOverviewFixture f;
  f.SetBoot(1, 63, 1007, 0x06);
  f.SetBoot(3, 2016, 3023, kTypeDummy);
  f.SetBoot(4, 5040, 6047, 0x06);
  f.ShowLines();
  const TPartitionEntry slot4 = f.State.Tables.MasterBoot().BootSlot(4);
  f.Prompts.MessageAnswers = {TAnswer::Ok};
  RemoveOldDummies(f.State, f.Prompts);
  EXPECT_EQ(f.Prompts.Texts(), (std::vector<std::string>{"Removing old dummy partitons"}));
  EXPECT_EQ(f.Prompts.Messages[0].Kind, TMessageKind::Information);
  EXPECT_EQ(f.State.Tables.MasterBoot().BootSlot(3), kZeroEntry);
  EXPECT_EQ(f.State.Tables.MasterBoot().BootSlot(4), slot4);
  EXPECT_EQ(BootLines(f.State.Tables.Model())[2], "         0 KB unused");
  EXPECT_EQ(BootLines(f.State.Tables.Model())[3], BootSlotLine(slot4));
}

// The whole boot image is compared, so the entry in slot 2 must survive although its type is that
// of a dummy.
TEST(RemoveOldDummies, WithoutDummiesNothingHappens) {
  TOverviewFixture f;
  f.SetBoot(2, 63, 1007, kTypeDummy);  // only slots 3 and 4 hold dummies
  f.ShowLines();
  const TMasterBoot mb = f.State.Tables.MasterBoot();
  RemoveOldDummies(f.State, f.Prompts);
  EXPECT_TRUE(f.Prompts.Messages.empty());
  EXPECT_EQ(f.State.Tables.MasterBoot(), mb);
}

// The inner block opens the dialog and destroys it without Ok, which is what a cancel amounts to.
// Two dummies are removed under a single message.
TEST(RemoveOldDummies, RunWhenTheDummyDialogOpensAndNotUndoneByCancel) {
  TOverviewFixture f;
  f.SetBoot(3, 2016, 3023, kTypeDummy);
  f.SetBoot(4, 5040, 6047, kTypeDummy);
  f.ShowLines();
  f.Prompts.MessageAnswers = {TAnswer::Ok};
  { TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Dummy); }
  EXPECT_EQ(f.Prompts.Messages.size(), 1u);
  EXPECT_EQ(f.State.Tables.MasterBoot().BootSlot(3), kZeroEntry);
  EXPECT_EQ(f.State.Tables.MasterBoot().BootSlot(4), kZeroEntry);
  EXPECT_EQ(BootLines(f.State.Tables.Model())[3], "         0 KB unused");
}

// The removal stays when the dialog is cancelled: after a Save it must be possible to write it
// or to get the dummies back with Reload.
TEST(RemoveOldDummies, TheRemovalCanBeSavedAndReloaded) {
  // The run without a dummy is the counterpart: nothing is removed, nothing is reported, and both
  // commands must stay disabled.
  for (bool dummy : {false, true}) {
    SCOPED_TRACE(dummy);
    TOverviewFixture f;
    if (dummy) f.SetBoot(4, 5040, 6047, kTypeDummy);
    f.ShowLines();
    // Both commands start disabled, so finding them enabled later can only come from the removal.
    f.State.Commands.Assign({{TAction::Reload, false}, {TAction::Save, false}});
    // Only a removal is reported.
    if (dummy) f.Prompts.MessageAnswers = {TAnswer::Ok};
    RemoveOldDummies(f.State, f.Prompts);
    EXPECT_EQ(f.Prompts.Messages.size(), dummy ? 1u : 0u);
    EXPECT_EQ(f.State.Commands.IsEnabled(TAction::Save), dummy);
    EXPECT_EQ(f.State.Commands.IsEnabled(TAction::Reload), dummy);
  }
}

// The same constructor in Add mode must neither ask nor touch slot 3; only Dummy mode clears old
// dummies.
TEST(RemoveOldDummies, TheAddDialogLeavesDummiesAlone) {
  TOverviewFixture f;
  f.SetBoot(3, 2016, 3023, kTypeDummy);
  f.ShowLines();
  const TMasterBoot mb = f.State.Tables.MasterBoot();
  { TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add); }
  EXPECT_TRUE(f.Prompts.Messages.empty());
  EXPECT_EQ(f.State.Tables.MasterBoot(), mb);
}

// Areas: 0 free 63..1007, 1 primary 1008..2015, 2 free 2016..3023, 3 boot slot 1 3024..4031,
// 4 free 4032..100799.
class DummyTest : public ::testing::Test {
 protected:
  // Slot 2 repeats the range of the primary entry, 1008..2015, while slot 1 lies outside the
  // primary table. Making a dummy empties slot 2 and leaves slot 1 alone, so the two slots play
  // different parts in the tests below.
  DummyTest() {
    f_.AddPrimary(1008, 2015, 0x06, "DOS");
    f_.SetBoot(1, 3024, 4031, 0x06);
    f_.SetBoot(2, 1008, 2015, 0x06);  // the last selection
  }

  // Opens the dummy dialog with the tables as set up, tags the given lines and presses Ok.
  TDialogOutcome TagAndOk(std::initializer_list<int> lines) {
    // The lines are drawn here and not in the constructor because several tests add entries of
    // their own before they tag.
    f_.ShowLines();
    overview_.emplace(f_.State, f_.Prompts, TPartitionMode::Dummy);
    for (int j : lines) {
      // Tag works on the focused line, so the focus has to be set before each call. The order of
      // the list is the order of tagging, which need not be disk order.
      overview_->AreaList.Focused = j;
      overview_->Tag();
    }
    return overview_->Ok();
  }

  TOverviewFixture f_;
  // Kept after TagAndOk returns, so that a test can look at the marks or go on after StayOpen. It
  // is declared after f_ and therefore destroyed before the state and prompts it was opened with.
  std::optional<TOverviewBehaviour> overview_;
};

TEST_F(DummyTest, TagMarksTheLineAndWarnsForAreasOutsideThePrimaryTable) {
  f_.ShowLines();
  TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Dummy);
  // A copy, since Tag changes the lines in place.
  const TLineList before = overview.AreaList.Lines;
  f_.Prompts.MessageAnswers = {TAnswer::Ok, TAnswer::Ok};
  struct TStep {
    int Line;
    char First;
    size_t Warnings;
  };
  // The steps build on each other: a second Tag on the same line removes its mark, and Warnings is
  // the running total, not the number for that step.
  const TStep steps[] = {
      {1, '#', 0},  // an entry of the primary table: no warning
      {1, ' ', 0},  // untagging never warns
      {0, '#', 1},  // a free area
      {3, '#', 2},  // a partition of the boot table
      {0, ' ', 2},
  };
  for (const TStep& s : steps) {
    overview.AreaList.Focused = s.Line;
    overview.Tag();
    const std::string& line = overview.AreaList.Lines[static_cast<size_t>(s.Line)];
    EXPECT_EQ(line[0], s.First) << s.Line;
    // Only the first column may change; the rest of the line has to match the copy taken before
    // any tagging.
    EXPECT_EQ(line.substr(1), before[static_cast<size_t>(s.Line)].substr(1));
    EXPECT_EQ(f_.Prompts.Messages.size(), s.Warnings) << s.Line;
  }
  EXPECT_EQ(f_.Prompts.Messages[0].Text, "Tagging this partition may cause an overlapping error");
  EXPECT_EQ(f_.Prompts.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_EQ(overview.AreaList.Focused, 0);
}

// Comparing the whole image also shows that the last selection in slot 2 survives an Ok that makes
// no dummy.
TEST_F(DummyTest, OkWithoutTagsMakesNothing) {
  const TMasterBoot mb = f_.State.Tables.MasterBoot();
  EXPECT_EQ(TagAndOk({}), TDialogOutcome::Close);
  EXPECT_EQ(f_.State.Tables.MasterBoot(), mb);
  EXPECT_TRUE(f_.Prompts.Messages.empty());
}

TEST_F(DummyTest, ARunOfTaggedLinesBecomesOneDummyAcrossWhatLiesBetween) {
  f_.Prompts.MessageAnswers = {TAnswer::Ok, TAnswer::Ok};  // the free and the boot-table area
  EXPECT_EQ(TagAndOk({1, 2, 3}), TDialogOutcome::Close);
  const TPartitionEntry e = f_.State.Tables.MasterBoot().BootSlot(3);
  EXPECT_EQ(e.SysType, kTypeDummy);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, e), 1008);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, e), 4031);
  EXPECT_EQ(e.FirstSector, 1008u);
  EXPECT_EQ(e.SectorCount, 3024u);
  EXPECT_EQ(f_.State.Tables.MasterBoot().BootSlot(4), kZeroEntry);
  EXPECT_EQ(f_.State.Tables.MasterBoot().BootSlot(2), kZeroEntry);
  EXPECT_EQ(BootLines(f_.State.Tables.Model())[2], DummyLine(3024));
  EXPECT_EQ(BootLines(f_.State.Tables.Model())[1], "         0 KB unused");
  EXPECT_EQ(BootLines(f_.State.Tables.Model())[3], BootSlotLine(kZeroEntry));
  // The first line of the run loses its mark; the others keep theirs.
  const TLineList& lines = overview_->AreaList.Lines;
  EXPECT_FALSE(ShowsTagMark(lines[1]));
  EXPECT_EQ(lines[1][0], ' ');
  EXPECT_TRUE(ShowsTagMark(lines[2]));
  EXPECT_TRUE(ShowsTagMark(lines[3]));
}

TEST_F(DummyTest, NewDummiesCanBeSavedAndReloaded) {
  struct TCase {
    std::vector<int> Tagged;
    bool Made;
  };
  for (const TCase& c : {TCase{{}, false}, TCase{{1}, true}}) {
    SCOPED_TRACE(c.Made);
    f_.ShowLines();
    f_.State.Commands.Assign({{TAction::Reload, false}, {TAction::Save, false}});
    TOverviewBehaviour overview(f_.State, f_.Prompts, TPartitionMode::Dummy);
    for (int j : c.Tagged) {
      overview.AreaList.Focused = j;
      overview.Tag();
    }
    EXPECT_EQ(overview.Ok(), TDialogOutcome::Close);
    EXPECT_EQ(f_.State.Tables.MasterBoot().BootSlot(3).SysType == kTypeDummy, c.Made);
    EXPECT_EQ(f_.State.Commands.IsEnabled(TAction::Save), c.Made);
    EXPECT_EQ(f_.State.Commands.IsEnabled(TAction::Reload), c.Made);
  }
}

TEST_F(DummyTest, TwoRunsGoToSlotsThreeAndFourInDiskOrder) {
  f_.Prompts.MessageAnswers = {TAnswer::Ok};  // the boot-table partition's warning
  EXPECT_EQ(TagAndOk({3, 1}), TDialogOutcome::Close);
  const TPartitionEntry first = f_.State.Tables.MasterBoot().BootSlot(3);
  const TPartitionEntry second = f_.State.Tables.MasterBoot().BootSlot(4);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, first), 1008);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, first), 2015);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, second), 3024);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, second), 4031);
  EXPECT_EQ(BootLines(f_.State.Tables.Model())[2], DummyLine(1008));
  EXPECT_EQ(BootLines(f_.State.Tables.Model())[3], DummyLine(1008));
  EXPECT_EQ(f_.State.Tables.MasterBoot().BootSlot(2), kZeroEntry);
}

// An ordinary partition in slot 3 is kept, and the single run, the free area 63..1007, goes to the
// next slot that is free.
TEST_F(DummyTest, ARealPartitionInSlotThreeSendsTheRunToSlotFour) {
  f_.SetBoot(3, 90720, 100799, 0x06);
  f_.Prompts.MessageAnswers = {TAnswer::Ok};
  EXPECT_EQ(TagAndOk({0}), TDialogOutcome::Close);
  EXPECT_EQ(f_.State.Tables.MasterBoot().BootSlot(3).SysType, 0x06);
  const TPartitionEntry e = f_.State.Tables.MasterBoot().BootSlot(4);
  EXPECT_EQ(e.SysType, kTypeDummy);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, e), 63);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, e), 1007);
}

TEST_F(DummyTest, MoreRunsThanFreeSlotsKeepTheDialogOpenAndChangeNothing) {
  f_.SetBoot(3, 90720, 100799, 0x06);
  f_.Prompts.MessageAnswers = {TAnswer::Ok, TAnswer::Ok};
  f_.ShowLines();
  const TMasterBoot mb = f_.State.Tables.MasterBoot();
  const TLineList boot = BootLines(f_.State.Tables.Model());
  // The refusal must come before anything is written: the image still matches, including slot 2,
  // and the marks remain so that the user can reduce them.
  EXPECT_EQ(TagAndOk({1, 3}), TDialogOutcome::StayOpen);
  EXPECT_EQ(f_.Prompts.Messages.back().Text, "Sorry, no more space for dummy partitions");
  EXPECT_EQ(f_.Prompts.Messages.back().Kind, TMessageKind::Error);
  EXPECT_EQ(f_.State.Tables.MasterBoot(), mb);
  EXPECT_EQ(BootLines(f_.State.Tables.Model()), boot);
  EXPECT_TRUE(ShowsTagMark(overview_->AreaList.Lines[1]));
  EXPECT_TRUE(ShowsTagMark(overview_->AreaList.Lines[3]));
  // Untagging the second run and Ok again makes the first run whole.
  overview_->AreaList.Focused = 3;
  overview_->Tag();
  EXPECT_EQ(overview_->Ok(), TDialogOutcome::Close);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, f_.State.Tables.MasterBoot().BootSlot(4)), 1008);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, f_.State.Tables.MasterBoot().BootSlot(4)), 2015);
}

TEST_F(DummyTest, NoFreeSlotAmongThreeAndFourClosesWithoutChange) {
  f_.SetBoot(3, 90720, 95759, 0x06);
  f_.SetBoot(4, 95760, 100799, 0x06);
  f_.ShowLines();
  const TMasterBoot mb = f_.State.Tables.MasterBoot();
  f_.Prompts.MessageAnswers = {TAnswer::Ok};
  EXPECT_EQ(TagAndOk({1}), TDialogOutcome::Close);
  EXPECT_EQ(
      f_.Prompts.Texts(),
      (std::vector<std::string>{"Sorry, no space in your partitiontable for dummy partitions"}));
  EXPECT_EQ(f_.State.Tables.MasterBoot(), mb);
}

// An entry written for a larger disk (cylinders 90-120 of this 100-cylinder disk), tagged with
// the free area before it: the dummy covers both as far as the disk goes, and no further.
TEST_F(DummyTest, ADummyOverAnEntryPastTheEndStopsAtTheLastSector) {
  // The entry covers 90720..121967, but the disk ends at 100799. The dummy therefore runs from
  // 4032 to 100799, which is 96768 sectors.
  f_.AddPrimary(90 * 1008, 121 * 1008 - 1, 0x06, "BIGGER");
  f_.Prompts.MessageAnswers = {TAnswer::Ok};  // the free area's warning
  // Lines: free, DOS, free, boot slot 1, free up to the entry, the entry past the end.
  EXPECT_EQ(TagAndOk({4, 5}), TDialogOutcome::Close);
  const TPartitionEntry e = f_.State.Tables.MasterBoot().BootSlot(3);
  EXPECT_EQ(e.SysType, kTypeDummy);
  EXPECT_EQ(EntryFirstSector(kOverviewGeometry, e), 4032);
  EXPECT_EQ(EntryLastSector(kOverviewGeometry, e), testing::kOverviewLastSector);
  EXPECT_EQ(e.SectorCount, uint32_t(testing::kOverviewLastSector - 4032 + 1));
}

TEST(MakeDummyEntry, WritesTheRangeKeepsByteZeroAndClearsTheLastSelection) {
  TOverviewFixture f;
  f.SetBoot(2, 63, 1007, 0x06);
  // Byte 0 of the empty slot is set beforehand, so that the 0x80 in the expected entry can only be
  // a value that was kept.
  testing::ChangeImages(f.State.Tables,
                        [](TMasterBoot& mb, TManagerImage&) { mb.BootSlotBytes(4)[0] = 0x80; });
  f.ShowLines();
  MakeDummyEntry(f.State, 21999, 100799, 4);
  const TPartitionEntry e = f.State.Tables.MasterBoot().BootSlot(4);
  // 21999 is cylinder 21, head 13, sector 13; 100799 cylinder 99, head 15, sector 63.
  const TPartitionEntry expected{0x80, 13, 13, 21, kTypeDummy, 15, 63, 99, 21999, 78801};
  // The count includes both ends: 100799 - 21999 + 1 = 78801.
  EXPECT_EQ(e, expected);
  EXPECT_EQ(f.State.Tables.MasterBoot().BootSlot(2), TPartitionEntry{});
  EXPECT_EQ(BootLines(f.State.Tables.Model())[3], SizeText(78801) + " KB DUMMY");
  EXPECT_EQ(BootLines(f.State.Tables.Model())[1], "         0 KB unused");
}

}  // namespace
}  // namespace veldor

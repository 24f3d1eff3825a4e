// Boot-table partitions over the menu's partitions or track 0, and partitions another program
// added to the boot table since this program's last write.
#include "trackzero/boot_table_overlaps.h"

#include <gtest/gtest.h>

#include "tests/support/sector_range_entry.h"
#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

const TDriveGeometry kSixteenHeads{1023, 15, 63};

using testing::SectorRangeEntry;

TPartitionEntry Entry(uint8_t type, int32_t first, int32_t last) {
  return SectorRangeEntry(kSixteenHeads, type, first, last);
}

// Two menu entries (sectors 63-20159 and 20160-40319) and the last selection in slot 2.
TMasterBoot Installed() {
  TMasterBoot mb;
  mb.SetPrimarySlot(1, Entry(0x06, 63, 20159));
  mb.SetPrimarySlot(2, Entry(0x83, 20160, 40319));
  TPartitionEntry last = mb.PrimarySlot(2);
  last.BootIndicator = 0x80;
  mb.SetBootSlot(2, last);
  return mb;
}

TEST(EntrySpan, ComesFromTheFieldsThatHoldTheEntry) {
  struct TCase {
    const char* What;
    TPartitionEntry E;
    std::optional<TSectorSpan> Span;
  };
  TPartitionEntry noCount = Entry(0x06, 1008, 2015);
  noCount.SectorCount = 0;
  TPartitionEntry nothing = noCount;
  nothing.StartSector = 0;
  TPartitionEntry unused = Entry(0x06, 1008, 2015);
  unused.SysType = 0;
  const TCase cases[] = {
      {"agreeing fields", Entry(0x06, 1008, 2015), TSectorSpan{1008, 2015}},
      {"beyond CHS reach", Entry(0x0C, 1000000, 1100000), TSectorSpan{1000000, 1100000}},
      {"no sector count", noCount, TSectorSpan{1008, 2015}},
      {"no count and no CHS start", nothing, std::nullopt},
      {"unused", unused, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::optional<TSectorSpan> span = EntrySpan(kSixteenHeads, c.E);
    ASSERT_EQ(span.has_value(), c.Span.has_value());
    if (span) {
      EXPECT_EQ(span->First, c.Span->First);
      EXPECT_EQ(span->Last, c.Span->Last);
    }
  }
}

TEST(FindBootTableOverlaps, NamesEverySlotOverAMenuPartitionOrTrackZero) {
  TMasterBoot mb = Installed();
  mb.SetBootSlot(1, Entry(0x0E, 2048, 10239));   // inside menu entry 1
  mb.SetBootSlot(3, Entry(0x0B, 2, 62));         // on sectors 3 to 5 of track 0
  mb.SetBootSlot(4, Entry(0x83, 18000, 22000));  // on both menu partitions
  const std::vector<TBootTableOverlap> found = FindBootTableOverlaps(kSixteenHeads, mb, 2);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Slot, 1);
  EXPECT_EQ(found[0].MenuEntries, std::vector<int>{1});
  EXPECT_FALSE(found[0].TrackZero);
  EXPECT_EQ(found[1].Slot, 3);
  EXPECT_TRUE(found[1].MenuEntries.empty());
  EXPECT_TRUE(found[1].TrackZero);
  EXPECT_EQ(found[2].Slot, 4);
  EXPECT_EQ(found[2].MenuEntries, (std::vector<int>{1, 2}));
}

TEST(FindBootTableOverlaps, TheSamePartitionInBothTablesAndFreeSpaceAreNoOverlap) {
  TMasterBoot mb = Installed();
  mb.SetBootSlot(1, mb.PrimarySlot(1));
  mb.SetBootSlot(3, Entry(0x0B, 40320, 50399));
  EXPECT_TRUE(FindBootTableOverlaps(kSixteenHeads, mb, 2).empty());
  // Only the menu's entries count: primary slot 2 beyond a menu of one entry is no partition.
  mb.SetBootSlot(4, Entry(0x0B, 30000, 30999));
  EXPECT_EQ(FindBootTableOverlaps(kSixteenHeads, mb, 2).size(), 1u);
  EXPECT_TRUE(FindBootTableOverlaps(kSixteenHeads, mb, 1).empty());
}

class NewBootTablePartitions_ : public ::testing::Test {
 protected:
  // Track 0 as this program wrote it, with an extended partition kept in boot-table slot 1.
  void SetUp() override {
    mb = Installed();
    mb.SetBootSlot(1, Entry(0x05, 60480, 80639));
    ComposeManagerImage(mb, mi);
    StampPairingRecord(mb, mi);
  }
  std::vector<int> Found() const { return NewBootTablePartitions(kSixteenHeads, mb, mi, 2); }

  TMasterBoot mb;
  TManagerImage mi;
};

TEST_F(NewBootTablePartitions_, WhatWasThereAtTheLastWriteIsNotNew) {
  EXPECT_TRUE(Found().empty());
  // Moved to another slot by a program that sorts the table: still the same partition.
  mb.SetBootSlot(4, mb.BootSlot(1));
  mb.SetBootSlot(1, TPartitionEntry{});
  EXPECT_TRUE(Found().empty());
}

TEST_F(NewBootTablePartitions_, APartitionAddedInFreeSpaceIsFoundInSlotsOneThreeAndFour) {
  mb.SetBootSlot(3, Entry(0x0C, 40320, 50399));
  mb.SetBootSlot(4, Entry(0x0B, 50400, 60479));
  EXPECT_EQ(Found(), (std::vector<int>{3, 4}));
  mb.SetBootSlot(1, Entry(0x0B, 80640, 90000));
  EXPECT_EQ(Found(), (std::vector<int>{1, 3, 4}));
}

TEST_F(NewBootTablePartitions_, OverlappingMenuOrSlotTwoPartitionsAreNotOffered) {
  mb.SetBootSlot(3, Entry(0x0B, 30000, 45000));  // on menu entry 2
  TPartitionEntry foreign = Entry(0x0B, 50400, 60479);
  mb.SetBootSlot(2, foreign);  // slot 2 has a check of its own
  EXPECT_TRUE(Found().empty());
}

TEST_F(NewBootTablePartitions_, WithoutARecordNothingIsNew) {
  mb.SetBootSlot(3, Entry(0x0B, 40320, 50399));
  EXPECT_EQ(Found(), std::vector<int>{3});
  TManagerImage noRecord;
  ComposeManagerImage(mb, noRecord);
  EXPECT_TRUE(NewBootTablePartitions(kSixteenHeads, mb, noRecord, 2).empty());
}

}  // namespace
}  // namespace veldor

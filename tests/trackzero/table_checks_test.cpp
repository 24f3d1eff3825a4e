#include <gtest/gtest.h>

#include "tests/support/sector_range_entry.h"
#include "trackzero/chs_check.h"
#include "trackzero/last_selection_check.h"

namespace veldor {
namespace {

const TDriveGeometry kSixteenHeads{1023, 15, 63};
const TDriveGeometry kLargeHeads{1023, 254, 63};

using testing::SectorRangeEntry;

// Three menu entries; boot table: an extended partition in slot 1, the last selection in 2.
TMasterBoot InstalledSectorOne() {
  TMasterBoot mb;
  mb.SetPrimarySlot(1, SectorRangeEntry(kSixteenHeads, 0x06, 63, 20159));
  mb.SetPrimarySlot(2, SectorRangeEntry(kSixteenHeads, 0x83, 20160, 40319));
  mb.SetPrimarySlot(3, SectorRangeEntry(kSixteenHeads, 0x0C, 40320, 60479));
  mb.SetBootSlot(1, SectorRangeEntry(kSixteenHeads, 0x05, 60480, 80639));
  TPartitionEntry last = mb.PrimarySlot(2);
  last.BootIndicator = 0x80;
  mb.SetBootSlot(2, last);
  return mb;
}

TEST(SameExtent, SameChsOrSameLinearFieldsAreTheSamePartition) {
  const TPartitionEntry a = SectorRangeEntry(kSixteenHeads, 0x83, 20160, 40319);
  TPartitionEntry otherChs = SectorRangeEntry(kLargeHeads, 0x83, 20160, 40319);
  otherChs.BootIndicator = 0x80;
  otherChs.SysType = 0x82;
  EXPECT_TRUE(SameExtent(a, otherChs));
  TPartitionEntry otherLinear = a;
  otherLinear.FirstSector = 0;
  otherLinear.SectorCount = 0;
  EXPECT_TRUE(SameExtent(a, otherLinear));
  EXPECT_FALSE(SameExtent(a, SectorRangeEntry(kSixteenHeads, 0x83, 20160, 40318)));
  EXPECT_FALSE(SameExtent(a, SectorRangeEntry(kLargeHeads, 0x83, 20160, 40318)));
}

TEST(ForeignLastSelection, TheLastSelectionIsOneOfTheMenusEntries) {
  TMasterBoot mb = InstalledSectorOne();
  EXPECT_FALSE(ForeignLastSelection(mb, 3).has_value());
  // Another program rewrote its CHS fields for 255 heads: still the same partition.
  TPartitionEntry rewritten = SectorRangeEntry(kLargeHeads, 0x83, 20160, 40319);
  rewritten.BootIndicator = 0x80;
  mb.SetBootSlot(2, rewritten);
  EXPECT_FALSE(ForeignLastSelection(mb, 3).has_value());
  mb.SetBootSlot(2, {});
  EXPECT_FALSE(ForeignLastSelection(mb, 3).has_value()) << "a free slot 2 holds nothing to lose";
  TPartitionEntry typeOnly;
  typeOnly.SysType = 0x06;
  mb.SetBootSlot(2, typeOnly);
  EXPECT_FALSE(ForeignLastSelection(mb, 3).has_value()) << "a type without sectors covers none";
  typeOnly.StartSector = 1;
  mb.SetBootSlot(2, typeOnly);
  EXPECT_TRUE(ForeignLastSelection(mb, 3).has_value()) << "a CHS start alone is a partition";
}

TEST(ForeignLastSelection, APartitionAddedInSlotTwoIsFound) {
  TMasterBoot mb = InstalledSectorOne();
  const TPartitionEntry added = SectorRangeEntry(kLargeHeads, 0x83, 92736, 100799);
  mb.SetBootSlot(2, added);
  const auto found = ForeignLastSelection(mb, 3);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, added);
}

TEST(ForeignLastSelection, OnlyTheMenusEntriesCount) {
  TMasterBoot mb = InstalledSectorOne();
  // Slot 2 matches primary slot 3, but the menu holds only two entries.
  mb.SetBootSlot(2, mb.PrimarySlot(3));
  EXPECT_TRUE(ForeignLastSelection(mb, 2).has_value());
  EXPECT_FALSE(ForeignLastSelection(mb, 3).has_value());
  // An earlier release's thirteenth slot is one of its entries.
  mb.SetPrimarySlot(13, SectorRangeEntry(kSixteenHeads, 0x83, 100800, 120959));
  mb.SetBootSlot(2, mb.PrimarySlot(13));
  EXPECT_TRUE(ForeignLastSelection(mb, 12).has_value());
  EXPECT_FALSE(ForeignLastSelection(mb, 13).has_value());
}

TEST(FindChsMismatches, NamesTheEntriesOfBothTablesInOrder) {
  TMasterBoot mb = InstalledSectorOne();
  EXPECT_TRUE(FindChsMismatches(kSixteenHeads, mb, 3).empty());
  mb.SetPrimarySlot(3, SectorRangeEntry(kLargeHeads, 0x0C, 40320, 60479));
  mb.SetBootSlot(1, SectorRangeEntry(kLargeHeads, 0x05, 60480, 80639));
  mb.SetBootSlot(4, SectorRangeEntry(kLargeHeads, 0x83, 92736, 100799));
  const std::vector<TSlotRef> expected{
      {TTableKind::Primary, 3}, {TTableKind::Boot, 1}, {TTableKind::Boot, 4}};
  EXPECT_EQ(FindChsMismatches(kSixteenHeads, mb, 3), expected);
  // Primary slots behind the menu's entries are not looked at.
  EXPECT_EQ(FindChsMismatches(kSixteenHeads, mb, 2).size(), 2u);
}

TEST(FindChsMismatches, LeavesAProtectiveEntryAlone) {
  TMasterBoot mb;
  mb.SetBootSlot(1, SectorRangeEntry(kLargeHeads, kTypeGptProtective, 1, 80000));
  EXPECT_TRUE(FindChsMismatches(kSixteenHeads, mb, 0).empty());
  mb.SetBootSlot(1, SectorRangeEntry(kLargeHeads, 0x83, 1, 80000));
  EXPECT_EQ(FindChsMismatches(kSixteenHeads, mb, 0).size(), 1u);
}

TEST(RewriteChsFromLinear, FixesTheNamedSlotsOnly) {
  TMasterBoot mb = InstalledSectorOne();
  mb.SetPrimarySlot(3, SectorRangeEntry(kLargeHeads, 0x0C, 40320, 60479));
  mb.SetBootSlot(4, SectorRangeEntry(kLargeHeads, 0x83, 92736, 100799));
  mb.SetBootSlot(3, SectorRangeEntry(kLargeHeads, 0x83, 120960, 130000));  // not named: stays
  const TMasterBoot before = mb;
  RewriteChsFromLinear(kSixteenHeads, mb, {{TTableKind::Primary, 3}, {TTableKind::Boot, 4}});
  EXPECT_EQ(mb.PrimarySlot(3), SectorRangeEntry(kSixteenHeads, 0x0C, 40320, 60479));
  EXPECT_EQ(mb.BootSlot(4), SectorRangeEntry(kSixteenHeads, 0x83, 92736, 100799));
  EXPECT_EQ(mb.BootSlot(3), before.BootSlot(3));
  EXPECT_EQ(mb.PrimarySlot(1), before.PrimarySlot(1));
  EXPECT_TRUE(std::equal(mb.Bytes.begin(), mb.Bytes.begin() + 0xEE, before.Bytes.begin()));
  EXPECT_EQ(FindChsMismatches(kSixteenHeads, mb, 3).size(), 1u) << "slot 3 of the boot table";
}

}  // namespace
}  // namespace veldor

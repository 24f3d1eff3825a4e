#include "disk/chs_agreement.h"

#include <gtest/gtest.h>

#include "tests/support/sector_range_entry.h"

namespace veldor {
namespace {

const TDriveGeometry kSixteenHeads{1023, 15, 63};
const TDriveGeometry kLargeHeads{1023, 254, 63};

using testing::SectorRangeEntry;

TEST(ChsAgreement, AnEntryWrittenForTheGeometryAgrees) {
  const TPartitionEntry e = SectorRangeEntry(kSixteenHeads, 0x83, 2048, 92735);
  EXPECT_FALSE(ChsDisagreesWithLinear(kSixteenHeads, e));
  EXPECT_EQ(ChsFromLinear(kSixteenHeads, e), e);
}

TEST(ChsAgreement, CylinderHeadSectorWrittenForAnotherGeometryDisagreesAndIsRecomputed) {
  // The same sectors as another program writes them for 255 heads.
  const TPartitionEntry foreign = SectorRangeEntry(kLargeHeads, 0x83, 92736, 100799);
  const TPartitionEntry expected = SectorRangeEntry(kSixteenHeads, 0x83, 92736, 100799);
  ASSERT_NE(foreign, expected);
  EXPECT_TRUE(ChsDisagreesWithLinear(kSixteenHeads, foreign));
  const auto fixed = ChsFromLinear(kSixteenHeads, foreign);
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ(*fixed, expected);
  EXPECT_EQ(EntryFirstSector(kSixteenHeads, *fixed), 92736);
  EXPECT_EQ(EntryLastSector(kSixteenHeads, *fixed), 100799);
}

TEST(ChsAgreement, ByteZeroAndTheTypeStayWhenTheAddressesAreRecomputed) {
  TPartitionEntry e = SectorRangeEntry(kLargeHeads, 0x0C, 63, 20159);
  e.BootIndicator = 0x80;
  const auto fixed = ChsFromLinear(kSixteenHeads, e);
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ(fixed->BootIndicator, 0x80);
  EXPECT_EQ(fixed->SysType, 0x0C);
  EXPECT_EQ(fixed->FirstSector, 63u);
  EXPECT_EQ(fixed->SectorCount, 20097u);
}

TEST(ChsAgreement, UnusedEmptyAndUnaddressableEntriesAreLeftAlone) {
  TPartitionEntry unused = SectorRangeEntry(kLargeHeads, 0x00, 63, 1000);
  TPartitionEntry empty = SectorRangeEntry(kLargeHeads, 0x83, 63, 1000);
  empty.SectorCount = 0;
  // Ends one sector behind the last CHS address of 1024 x 16 x 63.
  TPartitionEntry beyond = SectorRangeEntry(kLargeHeads, 0x83, 2048, 1024 * 16 * 63);
  for (const TPartitionEntry& e : {unused, empty, beyond}) {
    EXPECT_FALSE(ChsFromLinear(kSixteenHeads, e).has_value());
    EXPECT_FALSE(ChsDisagreesWithLinear(kSixteenHeads, e));
  }
  TPartitionEntry lastSector = SectorRangeEntry(kLargeHeads, 0x83, 2048, 1024 * 16 * 63 - 1);
  EXPECT_TRUE(ChsFromLinear(kSixteenHeads, lastSector).has_value()) << "the last sector counts";
}

TEST(ChsAgreement, AGeometryWithoutSectorsComparesNothing) {
  const TPartitionEntry e = SectorRangeEntry(kLargeHeads, 0x83, 63, 1000);
  EXPECT_FALSE(ChsFromLinear(TDriveGeometry{}, e).has_value());
  EXPECT_FALSE(ChsDisagreesWithLinear(TDriveGeometry{}, e));
}

}  // namespace
}  // namespace veldor

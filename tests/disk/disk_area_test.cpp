#include "disk/disk_area.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/sector_range_entry.h"

namespace veldor {
namespace {

// 100 cylinders of 16 heads and 63 sectors: 1008 sectors a cylinder, the last sector 100799.
const TDriveGeometry kGeometry{99, 15, 63};
constexpr int32_t kAfterTrackZero = 63;
constexpr int32_t kLastSector = 100799;

struct TTables {
  std::array<TPartitionEntry, kAreaPrimarySlots> Primary{};
  std::array<TPartitionEntry, kAreaBootSlots> Boot{};

  TAreaList Build(bool installed) const {
    return BuildAreaList(kGeometry, installed, Primary, Boot);
  }
};

TPartitionEntry Entry(int32_t first, int32_t last, uint8_t type = 0x06) {
  return testing::SectorRangeEntry(kGeometry, type, first, last);
}

TDiskArea Free(int32_t first, int32_t last) {
  return {.IsFree = true, .FirstSector = first, .LastSector = last};
}
TDiskArea Primary(uint8_t slot, int32_t first, int32_t last) {
  return {.InPrimaryTable = true, .Slot = slot, .FirstSector = first, .LastSector = last};
}
TDiskArea Boot(uint8_t slot, int32_t first, int32_t last) {
  return {.Slot = slot, .FirstSector = first, .LastSector = last};
}

TEST(DiskArea, EmptyTablesGiveOneFreeAreaFromTheSectorAfterTrackZeroToTheEnd) {
  const TTables t;
  EXPECT_EQ(t.Build(true), (TAreaList{Free(kAfterTrackZero, kLastSector)}));
  EXPECT_EQ(t.Build(false), (TAreaList{Free(kAfterTrackZero, kLastSector)}));
}

TEST(DiskArea, WithoutTheBootManagerOnlyTheBootTableIsMapped) {
  TTables t;
  t.Boot[0] = Entry(1008, 2015);
  t.Boot[2] = Entry(3024, 4031);
  t.Primary[0] = Entry(5040, 6047);
  EXPECT_EQ(t.Build(false), (TAreaList{Free(63, 1007), Boot(1, 1008, 2015), Free(2016, 3023),
                                       Boot(3, 3024, 4031), Free(4032, kLastSector)}));
}

TEST(DiskArea, InstalledMapsBothTablesInDiskOrder) {
  TTables t;
  t.Primary[0] = Entry(5040, 6047);
  t.Primary[1] = Entry(1008, 2015, kTypeDummy);  // a new entry whose type is not set yet
  t.Boot[3] = Entry(3024, 4031);
  EXPECT_EQ(t.Build(true), (TAreaList{Free(63, 1007), Primary(2, 1008, 2015), Free(2016, 3023),
                                      Boot(4, 3024, 4031), Free(4032, 5039), Primary(1, 5040, 6047),
                                      Free(6048, kLastSector)}));
}

TEST(DiskArea, BootSlotTwoAndDummiesOfTheBootTableAreNeverListed) {
  TTables t;
  t.Boot[1] = Entry(1008, 2015);
  t.Boot[2] = Entry(3024, 4031, kTypeDummy);
  t.Boot[3] = Entry(5040, 6047, kTypeDummy);
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    EXPECT_EQ(t.Build(installed), (TAreaList{Free(kAfterTrackZero, kLastSector)}));
  }
}

TEST(DiskArea, TheSamePartitionInBothTablesGivesTwoAreasWithNothingBetween) {
  TTables t;
  t.Primary[0] = Entry(1008, 2015);
  t.Boot[0] = Entry(1008, 2015);
  // The boot-table area was added last, so it stood first; the exchanges with the free areas
  // bring the primary slot in front of it.
  EXPECT_EQ(t.Build(true), (TAreaList{Free(63, 1007), Primary(1, 1008, 2015), Boot(1, 1008, 2015),
                                      Free(2016, kLastSector)}));
}

TEST(DiskArea, PartitionsAtBothEndsOfTheDiskLeaveNoFreeAreaOutside) {
  TTables t;
  t.Boot[0] = Entry(kAfterTrackZero, 1007);
  t.Boot[2] = Entry(99792, kLastSector);
  EXPECT_EQ(t.Build(false),
            (TAreaList{Boot(1, 63, 1007), Free(1008, 99791), Boot(3, 99792, kLastSector)}));
}

TEST(DiskArea, NoFreeAreaIsReportedInsideAnEnclosingPartition) {
  TTables t;
  t.Boot[0] = Entry(1008, 9071, kTypeExtended);
  t.Primary[0] = Entry(2016, 3023);
  t.Primary[1] = Entry(5040, 6047);
  EXPECT_EQ(t.Build(true), (TAreaList{Free(63, 1007), Boot(1, 1008, 9071), Primary(1, 2016, 3023),
                                      Primary(2, 5040, 6047), Free(9072, kLastSector)}));
}

TEST(DiskArea, SortKeepsTheOrderTheExchangesGiveToEqualFirstSectors) {
  // Slots name the areas; a stable sort would give 2 4 1 3, the exchange sort gives 2 4 3 1.
  struct TCase {
    std::vector<int32_t> Firsts;
    std::vector<uint8_t> Order;
  };
  const TCase cases[] = {
      {{}, {}},
      {{7}, {1}},
      {{5, 3, 5, 3}, {2, 4, 3, 1}},
      {{1, 2, 3}, {1, 2, 3}},
      {{3, 2, 1}, {3, 2, 1}},
      {{0, -1, 5}, {2, 1, 3}},  // signed: a garbage entry before track 0 sorts first
  };
  for (const TCase& c : cases) {
    TAreaList areas;
    for (size_t i = 0; i < c.Firsts.size(); ++i)
      areas.push_back(Boot(static_cast<uint8_t>(i + 1), c.Firsts[i], c.Firsts[i]));
    SortAreas(areas);
    std::vector<uint8_t> order;
    for (const TDiskArea& a : areas) order.push_back(a.Slot);
    EXPECT_EQ(order, c.Order) << ::testing::PrintToString(c.Firsts);
  }
}

TEST(DiskArea, ClaimingExactlyTheFreeSizeTurnsTheAreaIntoTheNewPartition) {
  TAreaList areas{Free(63, 1007), Boot(1, 1008, 2015), Free(2016, kLastSector)};
  ASSERT_TRUE(ClaimArea(areas, 0, 945));
  TDiskArea claimed = Primary(0, 63, 1007);
  claimed.IsNew = true;
  EXPECT_EQ(areas, (TAreaList{claimed, Boot(1, 1008, 2015), Free(2016, kLastSector)}));
}

TEST(DiskArea, ClaimingLessTakesTheStartOfTheFreeArea) {
  TAreaList areas{Boot(1, 63, 1007), Free(1008, kLastSector)};
  ASSERT_TRUE(ClaimArea(areas, 1, 20480));
  TDiskArea claimed = Primary(0, 1008, 1008 + 20480 - 1);
  claimed.IsNew = true;
  EXPECT_EQ(areas, (TAreaList{Boot(1, 63, 1007), claimed, Free(1008 + 20480, kLastSector)}));
}

TEST(DiskArea, ClaimRefusesWhatDoesNotFitOrIsNoFreeArea) {
  const TAreaList before{Free(63, 1007), Boot(1, 1008, 2015)};
  struct TCase {
    size_t Index;
    int64_t Sectors;
  };
  const TCase cases[] = {{0, 946}, {1, 10}, {0, 0}, {0, -5}, {2, 1}};
  for (const TCase& c : cases) {
    TAreaList areas = before;
    EXPECT_FALSE(ClaimArea(areas, c.Index, c.Sectors)) << c.Index << " " << c.Sectors;
    EXPECT_EQ(areas, before);
  }
}

// Entries written for a larger disk: free space still ends with this disk's last sector, and
// the entries that reach beyond it are known as such.
TEST(DiskArea, FreeSpaceEndsWithTheDiskBeforeEntriesThatLieBeyondIt) {
  TTables t;
  t.Primary[0] = Entry(1008, 2015);
  t.Primary[1] = Entry(150 * 1008, 161 * 1008 - 1);  // cylinders 150-160 of a 100-cylinder disk
  const TAreaList areas = t.Build(true);
  EXPECT_EQ(areas, (TAreaList{Free(63, 1007), Primary(1, 1008, 2015), Free(2016, kLastSector),
                              Primary(2, 150 * 1008, 161 * 1008 - 1)}));
  EXPECT_FALSE(ReachesPastDisk(kGeometry, areas[1]));
  EXPECT_FALSE(ReachesPastDisk(kGeometry, areas[2]));
  EXPECT_TRUE(ReachesPastDisk(kGeometry, areas[3]));
  // Add cannot carve more than the disk holds out of the free area before it.
  TAreaList claimed = areas;
  EXPECT_FALSE(ClaimArea(claimed, 2, kLastSector - 2016 + 2));
  EXPECT_TRUE(ClaimArea(claimed, 2, kLastSector - 2016 + 1));
  EXPECT_EQ(claimed[2].LastSector, kLastSector);
}

TEST(DiskArea, AnEntryAcrossTheEndOfTheDiskLeavesNoFreeAreaAfterIt) {
  TTables t;
  t.Boot[0] = Entry(90 * 1008, 120 * 1008 - 1);
  const TAreaList areas = t.Build(false);
  EXPECT_EQ(areas, (TAreaList{Free(63, 90 * 1008 - 1), Boot(1, 90 * 1008, 120 * 1008 - 1)}));
  EXPECT_TRUE(ReachesPastDisk(kGeometry, areas[1]));
  // One that ends on the last sector is no such entry.
  t.Boot[0] = Entry(90 * 1008, kLastSector);
  EXPECT_FALSE(ReachesPastDisk(kGeometry, t.Build(false)[1]));
}

TEST(DiskArea, DisposeEmptiesTheList) {
  TTables t;
  t.Boot[0] = Entry(1008, 2015);
  TAreaList areas = t.Build(false);
  ASSERT_EQ(areas.size(), 3u);
  DisposeAreaList(areas);
  EXPECT_TRUE(areas.empty());
}

}  // namespace
}  // namespace veldor

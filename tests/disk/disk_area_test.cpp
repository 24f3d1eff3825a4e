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

TDiskArea Free(int64_t first, int64_t last) {
  return {.IsFree = true, .FirstSector = first, .LastSector = last};
}
TDiskArea Primary(uint8_t slot, int64_t first, int64_t last) {
  return {.InPrimaryTable = true, .Slot = slot, .FirstSector = first, .LastSector = last};
}
TDiskArea Boot(uint8_t slot, int64_t first, int64_t last) {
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

// sfdisk's layout on a 100 GiB disk: FAT32 at 1 MiB of 20 GiB, Linux behind it of 30 GiB, NTFS
// of 10 GiB; CHS 1023/254/63 wherever the fields cannot name a sector.
TEST(DiskArea, BeyondChsReachEntriesLieWhereTheirLinearFieldsSayAndFreeSpaceRunsToTheEnd) {
  const TDriveGeometry big{1023, 254, 63, 209715200};
  std::array<TPartitionEntry, kAreaPrimarySlots> primary{};
  std::array<TPartitionEntry, kAreaBootSlots> boot{};
  const auto entry = [&](int64_t first, int64_t count) {
    TPartitionEntry e;
    e.SysType = 0x83;
    SetEntryRange(big, e, first, first + count - 1);
    return e;
  };
  boot[0] = entry(2048, 41943040);
  boot[3] = entry(104859648, 20971520);  // NTFS in slot 4, before Linux in slot 3
  boot[2] = entry(41945088, 62914560);
  const TAreaList areas = BuildAreaList(big, false, primary, boot);
  EXPECT_EQ(areas, (TAreaList{Free(63, 2047), Boot(1, 2048, 41945087), Boot(3, 41945088, 104859647),
                              Boot(4, 104859648, 125831167), Free(125831168, 209715199)}));
  EXPECT_EQ(AreaSize(areas[4]), (int64_t{40} << 21) - 2048);  // 40 GiB less the first MiB
  for (const TDiskArea& a : areas) EXPECT_FALSE(ReachesPastDisk(big, a));
  // A new partition there takes the exact sectors.
  TAreaList claimed = areas;
  ASSERT_TRUE(ClaimArea(claimed, 4, AreaSize(areas[4])));
  EXPECT_EQ(claimed[4].FirstSector, 125831168);
  EXPECT_EQ(claimed[4].LastSector, 209715199);
}

// A 2 TiB disk: positions beyond 2^31 sectors stay positive.
TEST(DiskArea, PositionsOfA2TiBDiskNeedMoreThan31Bits) {
  const TDriveGeometry huge{1023, 254, 63, uint64_t{1} << 32};
  std::array<TPartitionEntry, kAreaPrimarySlots> primary{};
  std::array<TPartitionEntry, kAreaBootSlots> boot{};
  boot[0].SysType = 0x83;
  SetEntryRange(huge, boot[0], 2048, 3000000000);
  const TAreaList areas = BuildAreaList(huge, false, primary, boot);
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(areas[1], Boot(1, 2048, 3000000000));
  EXPECT_EQ(areas[2], Free(3000000001, 4294967295));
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

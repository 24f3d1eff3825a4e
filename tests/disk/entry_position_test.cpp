// Where an entry lies when its CHS fields can or cannot name its ends, and the disk's size
// beyond CHS reach.
#include <gtest/gtest.h>

#include "disk/chs_agreement.h"
#include "disk/geometry.h"
#include "disk/partition_entry.h"

namespace veldor {
namespace {

// A 100 GiB disk as a BIOS with extended services reports it: CHS 1024/255/63 (8 GB reach).
constexpr uint64_t k100GiB = 209715200;
constexpr TDriveGeometry kBig{1023, 254, 63, k100GiB};
constexpr int64_t kReach = 1024 * 255 * 63;  // 16450560 sectors

struct TAddress {
  uint16_t Cylinder;
  uint8_t Head;
  uint8_t Sector;
};

TPartitionEntry Entry(TAddress start, TAddress end, uint32_t first, uint32_t count) {
  TPartitionEntry e;
  e.SysType = 0x83;
  const TPackedCylinder a = PackCylinder(start.Cylinder, start.Sector);
  e.StartHead = start.Head;
  e.StartCylinder = a.CylinderByte;
  e.StartSector = a.SectorByte;
  const TPackedCylinder b = PackCylinder(end.Cylinder, end.Sector);
  e.EndHead = end.Head;
  e.EndCylinder = b.CylinderByte;
  e.EndSector = b.SectorByte;
  e.FirstSector = first;
  e.SectorCount = count;
  return e;
}

struct TPositionCase {
  const char* What;
  TDriveGeometry Geometry;
  TPartitionEntry E;
  int64_t First;
  int64_t Last;
};

TEST(EntryPosition, ChsWhereItNamesTheEndsLinearWhereItCannot) {
  const TDriveGeometry small{1023, 15, 63};  // 504 MB reach
  const TPositionCase cases[] = {
      {"CHS exact below 8 GB", kBig, Entry({0, 32, 33}, {999, 254, 63}, 2048, 16065000 - 2048),
       2048, 16064999},
      {"CHS exact up to the last sector CHS reaches", kBig,
       Entry({1, 0, 1}, {1023, 254, 63}, 16065, uint32_t(kReach - 16065)), 16065, kReach - 1},
      // sfdisk's FAT32 partition at 1 MiB of 20 GiB: the start has an address, the end not.
      {"start exact, end saturated", kBig, Entry({0, 32, 33}, {1023, 254, 63}, 2048, 41943040),
       2048, 41945087},
      {"both ends saturated", kBig, Entry({1023, 254, 63}, {1023, 254, 63}, 41945088, 62914560),
       41945088, 104859647},
      {"saturated with the geometry's highest head and sector",
       TDriveGeometry{1023, 239, 63, k100GiB},
       Entry({1023, 239, 63}, {1023, 239, 63}, 41945088, 62914560), 41945088, 104859647},
      {"the other tools' 254/63 under a geometry of fewer heads", small,
       Entry({1023, 254, 63}, {1023, 254, 63}, 2000000, 1000), 2000000, 2000999},
      {"cylinder 1023 of some other head, linear beyond reach", kBig,
       Entry({1023, 100, 1}, {1023, 200, 1}, uint32_t(kReach + 5), 10), kReach + 5, kReach + 14},
      {"CHS disagreeing below 8 GB wins", kBig, Entry({100, 0, 1}, {199, 254, 63}, 5000, 1000),
       100 * 16065, 200 * 16065 - 1},
      {"a saturated address whose linear sector lies before it names its sector", small,
       Entry({0, 1, 1}, {1023, 15, 63}, 63, 5000), 63, 1032191},
      {"cylinder 1023 exact within reach, linear fields wrong", kBig,
       Entry({1023, 0, 1}, {1023, 100, 63}, 7, 8), 1023 * 16065, 1023 * 16065 + 100 * 63 + 62},
      {"an entry without sectors keeps its CHS addresses", kBig,
       Entry({1023, 254, 63}, {1023, 254, 63}, 41945088, 0), kReach - 1, kReach - 1},
      // Written for a larger disk: the linear fields say where, past the end of this one.
      {"entry past the end of the disk", kBig,
       Entry({1023, 254, 63}, {1023, 254, 63}, 230000000, 1000000), 230000000, 230999999},
      {"entry ending at the linear fields' last sector", TDriveGeometry{1023, 254, 63, 1ull << 32},
       Entry({0, 32, 33}, {1023, 254, 63}, 2048, 0xFFFFFFFFu - 2047), 2048, 0xFFFFFFFFll},
  };
  for (const TPositionCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(EntryFirstSector(c.Geometry, c.E), c.First);
    EXPECT_EQ(EntryLastSector(c.Geometry, c.E), c.Last);
  }
}

TEST(EntryPosition, SetEntryRangeSaturatesBeyondChsReachAndKeepsLinearFieldsExact) {
  TPartitionEntry e;
  e.SysType = 0x83;
  SetEntryRange(kBig, e, 2048, 41945087);
  EXPECT_EQ(e, Entry({0, 32, 33}, {1023, 254, 63}, 2048, 41943040));
  SetEntryRange(kBig, e, 125831168, int64_t{k100GiB} - 1);
  EXPECT_EQ(e, Entry({1023, 254, 63}, {1023, 254, 63}, 125831168, 83884032));
  EXPECT_EQ(EntryFirstSector(kBig, e), 125831168);
  EXPECT_EQ(EntryLastSector(kBig, e), int64_t{k100GiB} - 1);
  // The geometry's own highest head and sector, as fdisk writes them for its geometry.
  const TDriveGeometry heads240{1023, 239, 63, k100GiB};
  SetEntryRange(heads240, e, 20000000, 20000999);
  EXPECT_EQ(e, Entry({1023, 239, 63}, {1023, 239, 63}, 20000000, 1000));
  // The last sector CHS reaches still has its exact address.
  SetEntryRange(kBig, e, kReach - 1, kReach);
  EXPECT_EQ(e, Entry({1023, 254, 63}, {1023, 254, 63}, uint32_t(kReach - 1), 2));
  EXPECT_EQ(EntryFirstSector(kBig, e), kReach - 1);
  EXPECT_EQ(EntryLastSector(kBig, e), kReach);
}

TEST(EntryPosition, SaturatedEndsAgreeWithTheirLinearFields) {
  // What sfdisk writes on a 100 GiB disk is no disagreement to repair.
  EXPECT_FALSE(ChsDisagreesWithLinear(kBig, Entry({0, 32, 33}, {1023, 254, 63}, 2048, 41943040)));
  EXPECT_FALSE(ChsDisagreesWithLinear(TDriveGeometry{1023, 239, 63, k100GiB},
                                      Entry({1023, 254, 63}, {1023, 254, 63}, 41945088, 62914560)));
  // An exact address where the sector lies beyond reach cannot be: cylinder bits were lost.
  const TPartitionEntry wrapped = Entry({0, 32, 33}, {(1300 & 1023), 254, 63}, 2048, 1300 * 16065);
  EXPECT_TRUE(ChsDisagreesWithLinear(kBig, wrapped));
  EXPECT_EQ(ChsFromLinear(kBig, wrapped)->EndCylinder, 0xFF);
  // Below reach a saturated address for a sector it does not name is repaired.
  EXPECT_TRUE(ChsDisagreesWithLinear(kBig, Entry({0, 32, 33}, {1023, 254, 63}, 2048, 10000)));
}

TEST(DiskSize, BeyondChsReachTheDiskEndsWithItsLastSector) {
  struct TCase {
    const char* What;
    TDriveGeometry Geometry;
    uint64_t Sectors;
    uint64_t Cylinders;
  };
  const TCase cases[] = {
      {"no size known", {1023, 15, 63}, 1032192, 1024},
      {"500 sectors beyond CHS reach", {1023, 15, 63, 1032192 + 500}, 1032692, 1024},
      {"a smaller CHS geometry than the disk", {99, 15, 63, 2000000}, 100800, 100},
      {"a part of a cylinder beyond a smaller geometry", {99, 15, 63, 100800 + 500}, 100800, 100},
      {"100 GiB", kBig, k100GiB, 13054},
      {"2 TiB", {1023, 254, 63, 1ull << 32}, 1ull << 32, 267349},
      {"3 TiB: the linear fields reach 2 TiB", {1023, 254, 63, 3ull << 31}, 1ull << 32, 267349},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(DiskSectorCount(c.Geometry), c.Sectors);
    EXPECT_EQ(LastDiskSector(c.Geometry), static_cast<int64_t>(c.Sectors) - 1);
    EXPECT_EQ(DiskCylinders(c.Geometry), c.Cylinders);
  }
  EXPECT_EQ(ChsReach(kBig), kReach);
  EXPECT_EQ(LastChsSector(kBig), kReach - 1);
}

}  // namespace
}  // namespace veldor

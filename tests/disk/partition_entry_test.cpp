/*
 * Checks how the 16 bytes of a boot-table entry are read and stored, and how an entry and a range
 * of absolute sectors are turned into each other. An entry states its place twice, as CHS
 * addresses of both ends and as a linear start with a count, and SetEntryRange has to keep the two
 * in step.
 */
#include "disk/partition_entry.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(PartitionEntry, ReadsAndWritesItsSixteenBytesLittleEndian) {
  const std::array<uint8_t, 16> bytes = {0x80, 0x01, 0x41, 0x02, 0x06, 0x0F, 0xFF, 0x2A,
                                         0x78, 0x56, 0x34, 0x12, 0x00, 0x20, 0x03, 0x00};
  const TPartitionEntry e = TPartitionEntry::FromBytes(bytes);
  EXPECT_EQ(e.BootIndicator, 0x80);
  EXPECT_EQ(e.StartHead, 1);
  // The sector byte is kept raw, with cylinder bits 8-9 still in its top two bits.
  EXPECT_EQ(e.StartSector, 0x41);
  EXPECT_EQ(e.StartCylinder, 2);
  EXPECT_EQ(e.SysType, 6);
  EXPECT_EQ(e.EndHead, 15);
  EXPECT_EQ(e.EndSector, 0xFF);
  EXPECT_EQ(e.EndCylinder, 0x2A);
  EXPECT_EQ(e.FirstSector, 0x12345678u);
  EXPECT_EQ(e.SectorCount, 204800u);
  std::array<uint8_t, kEntrySize> stored{};
  e.StoreTo(stored);
  EXPECT_EQ(stored, bytes);
}

TEST(PartitionEntry, RangeComesFromTheChsFieldsNotTheLinearField) {
  const TDriveGeometry g{1023, 15, 63};
  TPartitionEntry e;
  e.StartHead = 1;
  // The cylinder is 100h + 2 = 258, and head 1 adds one track of 63 sectors.
  e.StartSector = 0x41;  // sector 1, cylinder bit 8
  e.StartCylinder = 0x02;
  e.EndHead = 15;
  e.EndSector = 0xFF;
  e.EndCylinder = 0xFF;
  e.FirstSector = 12345;  // ignored
  EXPECT_EQ(EntryFirstSector(g, e), 258 * 1008 + 63);
  EXPECT_EQ(EntryLastSector(g, e), 1032191);
}

TEST(PartitionEntry, SetEntryRangeWritesBothEndsAndTheLinearFields) {
  const TDriveGeometry g{1023, 15, 63};
  TPartitionEntry e;
  SetEntryRange(g, e, 63, 300 * 1008 - 1);
  EXPECT_EQ(EntryFirstSector(g, e), 63);
  EXPECT_EQ(EntryLastSector(g, e), 300 * 1008 - 1);
  EXPECT_EQ(e.StartHead, 1);
  EXPECT_EQ(e.StartSector, 1);
  EXPECT_EQ(e.EndHead, 15);
  EXPECT_EQ(e.EndSector, 63 | 0x40);  // cylinder 299 = 12Bh
  EXPECT_EQ(e.EndCylinder, 0x2B);
  EXPECT_EQ(e.FirstSector, 63u);
  // The last sector is inclusive, so the count is (302399 - 63) + 1 = 302337.
  EXPECT_EQ(e.SectorCount, uint32_t{300 * 1008 - 63});
}

}  // namespace
}  // namespace veldor

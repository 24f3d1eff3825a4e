// The constants generated from the boot programs' layout include are the disk format that
// installed disks already carry: a change of the include that moves any of them fails here.
#include <gtest/gtest.h>

#include <cstddef>

#include "generated/track_zero_layout.h"

namespace veldor {
namespace {

struct TPlace {
  const char* Name;
  size_t Generated;
  size_t OnDisk;
};

TEST(TrackZeroLayout, OffsetsAreThoseOnInstalledDisks) {
  const TPlace places[] = {
      {"loader area", mbr_offset::kLoaderArea, 0x000},
      {"loader area size", mbr_offset::kLoaderAreaSize, 0x0EE},
      {"primary table", mbr_offset::kPrimaryTable, 0x0EE},
      {"disk identifier", mbr_offset::kDiskIdentifier, 0x1B8},
      {"disk identifier area", mbr_offset::kDiskIdentifierAreaSize, 6},
      {"boot table", mbr_offset::kBootTable, 0x1BE},
      {"last selection", mbr_offset::kLastSelection, 0x1CE},
      {"signature", mbr_offset::kSignature, 0x1FE},
      {"sector 1", mbr_offset::kSize, 512},
      {"program part 1", mgr_offset::kProgramPart1, 0x000},
      {"program part 1 size", mgr_offset::kProgramPart1Size, 643},
      {"autoboot time", mgr_offset::kAutobootTime, 0x283},
      {"default entry", mgr_offset::kDefaultEntry, 0x284},
      {"thruboot", mgr_offset::kThruboot, 0x285},
      {"fixed lines", mgr_offset::kFixedLines, 0x286},
      {"name records", mgr_offset::kNameRecords, 0x346},
      {"end mark of record 14", mgr_offset::kRecord14EndMark, 0x5E6},
      {"program part 2", mgr_offset::kProgramPart2, 0x5E7},
      {"program part 2 size", mgr_offset::kProgramPart2Size, 47},
      {"unused", mgr_offset::kUnused, 0x616},
      {"pairing record", mgr_offset::kPairingRecord, 0x616},
      {"pairing record size", mgr_offset::kPairingRecordSize, 0x7C5 - 0x616},
      {"program part 3", mgr_offset::kProgramPart3, 0x7C5},
      {"program part 3 size", mgr_offset::kProgramPart3Size, 0x800 - 0x7C5},
      {"pairing record's version and kind", kPairingHeader, 6},
      {"pairing record's primary table", kPairingPrimaryTable, 24},
      {"sectors 2 to 5", mgr_offset::kSize, 2048},
      {"name records of earlier releases", mgr_offset::kOldNameRecords, 0x281},
      {"record size", kRecordSize, 48},
      {"name length", kNameLength, 40},
      {"name in its record", kNameOffsetInRecord, 5},
      {"loader's copy of sector 1", boot_memory::kMbrCopy, 0x0600},
      {"boot manager in memory", boot_memory::kManager, 0x0800},
      {"boot sector buffer", boot_memory::kBootBuffer, 0x7C00},
      {"primary table in memory", boot_memory::kPrimaryTable, 0x06EE},
      {"last selection in memory", boot_memory::kLastSelection, 0x07CE},
      {"boot sector signature in memory", boot_memory::kBootSignature, 0x7DFE},
  };
  for (const TPlace& place : places) EXPECT_EQ(place.Generated, place.OnDisk) << place.Name;
  EXPECT_EQ(kPrimarySlots, 12);
  EXPECT_EQ(kBootSlots, 4);
  EXPECT_EQ(kLastSelectionSlot, 2);
  EXPECT_EQ(kFixedLineCount, 4);
  EXPECT_EQ(kLastNameRecord, 14);
}

// The rooms follow one another without gaps or overlaps, as both sides rely on.
TEST(TrackZeroLayout, RoomsOfTheBootManagerTileTheImage) {
  EXPECT_EQ(mgr_offset::kProgramPart1 + mgr_offset::kProgramPart1Size, mgr_offset::kAutobootTime);
  EXPECT_EQ(mgr_offset::kFixedLines + size_t(kFixedLineCount) * kRecordSize,
            mgr_offset::kNameRecords);
  EXPECT_EQ(mgr_offset::kNameRecords + size_t(kLastNameRecord) * kRecordSize,
            mgr_offset::kRecord14EndMark);
  EXPECT_EQ(mgr_offset::kRecord14EndMark + 1, mgr_offset::kProgramPart2);
  EXPECT_EQ(mgr_offset::kProgramPart2 + mgr_offset::kProgramPart2Size, mgr_offset::kUnused);
  EXPECT_EQ(mgr_offset::kPairingRecord + mgr_offset::kPairingRecordSize, mgr_offset::kProgramPart3);
  EXPECT_EQ(mgr_offset::kProgramPart3 + mgr_offset::kProgramPart3Size, mgr_offset::kSize);
  EXPECT_EQ(mbr_offset::kPrimaryTable + 13 * 16, mbr_offset::kBootTable);
  EXPECT_EQ(mbr_offset::kBootTable + size_t(kBootSlots) * 16, mbr_offset::kSignature);
}

}  // namespace
}  // namespace veldor

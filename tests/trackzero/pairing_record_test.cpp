// The pairing record's two layouts: the one this release stamps, in front of program part 3, and
// the one the previous release stamped, which disks written by it still carry.
#include "trackzero/pairing_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "disk/bytes.h"
#include "trackzero/half_written.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

constexpr size_t kRecordAt = 0x616;
constexpr size_t kPartThreeAt = 0x7C5;

// The previous release's record, byte for byte: "T0PAIR" 01h 00h, the kind at 8, the loader's
// CRC at 12, the CRCs of sectors 2 to 4 at 16, sector-1 bytes 0EEh-1FFh at 28, the sector-3
// bytes at 302 and the record's own CRC at 443.
void StampPreviousRelease(const TMasterBoot& mb, TManagerImage& mi) {
  uint8_t* r = mi.Bytes.data() + kRecordAt;
  std::fill(r, r + 447, uint8_t{0});
  const uint8_t magic[8] = {'T', '0', 'P', 'A', 'I', 'R', 0x01, 0x00};
  std::memcpy(r, magic, sizeof magic);
  r[8] = 1;
  PutLe32(r + 12, Crc32({mb.Bytes.data(), 0xEE}));
  for (int s = 2; s <= 4; ++s) PutLe32(r + 16 + 4 * (s - 2), Crc32(ManagerSector(mi, s)));
  std::memcpy(r + 28, mb.Bytes.data() + 0xEE, 274);
  std::memcpy(r + 302, mi.Bytes.data() + 0x283, 3);
  std::memcpy(r + 305, mi.Bytes.data() + 0x376, 0x400 - 0x376);
  PutLe32(r + 443, Crc32({r, 443}));
}

class PairingRecordTest : public ::testing::Test {
 protected:
  PairingRecordTest() {
    ComposeMasterBoot(TMasterBoot{}, mb);
    TPartitionEntry e;
    e.SysType = 0x83;
    e.StartSector = 1;
    e.StartHead = 1;
    e.FirstSector = 63;
    e.SectorCount = 1000;
    mb.SetPrimarySlot(1, e);
    e.SysType = 0x05;
    mb.SetBootSlot(1, e);
    mb.Bytes[mbr_offset::kDiskIdentifier] = 0x5A;
    MarkUsedEntries(mb);
    ComposeManagerImage(mb, mi);
    SetEntryName(mi, 1, "Linux");
  }

  // A record of `version` that pairs these images: the CRCs of the loader and of sectors 2 to
  // 4, and both tables.
  void ExpectPairing(const TPairingRecord& rec, int version) {
    EXPECT_EQ(rec.Version, version);
    EXPECT_EQ(rec.Kind, TRecordKind::Paired);
    EXPECT_EQ(rec.LoaderCrc, Crc32({mb.Bytes.data(), 0xEE}));
    for (int s = 2; s <= 4; ++s) EXPECT_EQ(rec.SectorCrc[s - 2], Crc32(ManagerSector(mi, s)));
    ExpectTablesOf(rec);
  }

  void ExpectTablesOf(const TPairingRecord& rec) {
    EXPECT_TRUE(std::equal(mb.Bytes.begin() + 0xEE, mb.Bytes.begin() + 0x1AE, rec.Tables.begin()))
        << "the primary table";
    EXPECT_TRUE(
        std::equal(mb.Bytes.begin() + 0x1BE, mb.Bytes.begin() + 0x1FE, rec.Tables.begin() + 0xD0))
        << "the boot table";
  }

  TMasterBoot mb;
  TManagerImage mi;
};

TEST_F(PairingRecordTest, StampsInFrontOfProgramPartThreeAndReadsBack) {
  std::fill(mi.Bytes.begin() + kRecordAt, mi.Bytes.begin() + kPartThreeAt, uint8_t{0xEE});
  const TManagerImage before = mi;
  StampPairingRecord(mb, mi);
  EXPECT_TRUE(std::equal(before.Bytes.begin(), before.Bytes.begin() + kRecordAt, mi.Bytes.begin()));
  EXPECT_TRUE(std::equal(before.Bytes.begin() + kPartThreeAt, before.Bytes.end(),
                         mi.Bytes.begin() + kPartThreeAt))
      << "program part 3 is code, not the record's";
  EXPECT_TRUE(std::equal(ManagerTemplate().Bytes.begin() + kPartThreeAt,
                         ManagerTemplate().Bytes.end(), mi.Bytes.begin() + kPartThreeAt));
  const auto rec = ReadPairingRecord(mi);
  ASSERT_TRUE(rec.has_value());
  ExpectPairing(*rec, 2);
  EXPECT_TRUE(std::all_of(rec->Tables.begin() + 0xC0, rec->Tables.begin() + 0xCA, [](uint8_t b) {
    return b == 0;
  })) << "the first ten bytes of slot 13 are not recorded";
  EXPECT_EQ(rec->Tables[0x1B8 - 0xEE], 0x5A) << "the disk identifier is";
  EXPECT_EQ(rec->Sector3Variable[0], mi.Bytes[0x283]);
  EXPECT_EQ(rec->Sector3Variable[3 + 5], 'L') << "name record 1's name";
}

TEST_F(PairingRecordTest, ReadsTheRecordOfThePreviousRelease) {
  StampPreviousRelease(mb, mi);
  const auto rec = ReadPairingRecord(mi);
  ASSERT_TRUE(rec.has_value());
  ExpectPairing(*rec, 1);
  EXPECT_EQ(rec->Tables[0x1B8 - 0xEE], 0x5A);
  EXPECT_EQ(rec->Tables[0x1FE - 0xEE], 0x55) << "that record also copied the signature";
  EXPECT_EQ(rec->Sector3Variable[3 + 5], 'L');

  TManagerImage damaged = mi;
  damaged.Bytes[kRecordAt + 100] ^= 1;
  EXPECT_FALSE(ReadPairingRecord(damaged).has_value()) << "its own CRC no longer fits";
}

TEST_F(PairingRecordTest, AnUnknownVersionIsNoRecord) {
  StampPairingRecord(mb, mi);
  mi.Bytes[kRecordAt + 6] = 3;
  EXPECT_FALSE(ReadPairingRecord(mi).has_value());
}

// A disk that the previous release left half-written, with its sector 1 behind sectors 2 to 5,
// is completed from that release's record as from one of this release.
TEST_F(PairingRecordTest, APreviousReleasesRecordStillCompletesSectorOne) {
  for (const bool previous : {true, false}) {
    SCOPED_TRACE(previous ? "previous release" : "this release");
    TManagerImage written = mi;
    if (previous) {
      StampPreviousRelease(mb, written);
    } else {
      StampPairingRecord(mb, written);
    }
    TMasterBoot behind = mb;
    behind.SetPrimarySlot(1, TPartitionEntry{});
    behind.Bytes[mbr_offset::kDiskIdentifier] = 0x5A;
    const TTrackZeroFinding f = CheckTrackZero(behind, written);
    ASSERT_EQ(f.State, THalfWritten::SectorOneMissing);
    ASSERT_EQ(f.Writes.size(), 1u);
    EXPECT_EQ(f.Writes[0].Sector, 1);
    EXPECT_TRUE(std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(), mb.Bytes.begin()));
  }
}

// Sector 1 of another program, with code up to 1B7h, behind an Install: the rebuilt sector has
// the template's loader and empty slot 13 and keeps the disk's identifier, as Install made it.
TEST_F(PairingRecordTest, AnInstallBehindAForeignSectorOneIsCompletedAsComposed) {
  StampPairingRecord(mb, mi);
  // The boot sector Install replaced: its boot table held the partition now in the menu.
  TMasterBoot foreign = mb;
  std::fill_n(foreign.Bytes.begin(), 0x1B8, uint8_t{0x90});
  foreign.SetBootSlot(2, mb.PrimarySlot(1));
  const TTrackZeroFinding f = CheckTrackZero(foreign, mi);
  ASSERT_EQ(f.State, THalfWritten::SectorOneMissing);
  ASSERT_EQ(f.Writes.size(), 1u);
  EXPECT_TRUE(std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(), mb.Bytes.begin()));
}

}  // namespace
}  // namespace veldor

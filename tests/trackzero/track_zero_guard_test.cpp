// The writer refuses to write track 0 when another program changed it since the program read it
// through the writer.
#include "app/disk_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/fault_disk.h"
#include "tests/support/track_zero_write.h"
#include "trackzero/track_zero.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

const TDriveGeometry kGeometry{9, 15, 63};

class TrackZeroGuardTest : public ::testing::Test {
 protected:
  TrackZeroGuardTest() : disk(kGeometry, 10 * 16 * 63), writer(disk) {
    for (uint64_t s = 0; s < 5; ++s)
      std::fill(disk.Sector(s).begin(), disk.Sector(s).end(), static_cast<uint8_t>(0x10 + s));
  }

  std::vector<uint8_t> TrackZero() {
    return std::vector<uint8_t>(disk.Data().begin(), disk.Data().begin() + 5 * 512);
  }

  // Reads track 0 as the programs do at start: sector 1, then sectors 2 to 5.
  void ReadAll() { ASSERT_TRUE(writer.Read(mb, mi).Ok()); }

  int WriteAttemptsOnDisk() const { return disk.CountAttempts(TFaultDisk::TOp::Write); }

  TFaultDisk disk;
  TTrackZeroWriter writer;
  TMasterBoot mb;
  TManagerImage mi;
};

TEST_F(TrackZeroGuardTest, WritesWhenTrackZeroHoldsWhatWasRead) {
  ReadAll();
  mb.Bytes[0x1BE] = 0x80;
  mi.Bytes[0x283] = 0x05;
  const TTrackZeroStatus s = testing::WriteTrackZero(writer, mb, mi);
  EXPECT_TRUE(s.Ok()) << TrackZeroStatusText(s);
  EXPECT_EQ(disk.Sector(0)[0x1BE], 0x80);
  EXPECT_EQ(disk.Sector(2)[0x83], 0x05);
}

TEST_F(TrackZeroGuardTest, ChangedSectorStopsEveryWriteWithoutRetrying) {
  struct TCase {
    uint64_t Changed;  // absolute sector another program wrote, 0..4
  };
  for (const TCase c : {TCase{0}, TCase{1}, TCase{4}}) {
    SCOPED_TRACE(c.Changed);
    ReadAll();
    disk.Sector(c.Changed)[7] ^= 0xFF;  // someone else's write
    const std::vector<uint8_t> before = TrackZero();
    disk.ClearAttempts();
    mb.Bytes[0x1BE] = 0x80;
    const TTrackZeroStatus s = testing::WriteTrackZero(writer, mb, mi);
    EXPECT_TRUE(s.ChangedOnDisk());
    EXPECT_TRUE(s.NothingWritten());
    EXPECT_EQ(TrackZero(), before);
    EXPECT_EQ(WriteAttemptsOnDisk(), 0);
    EXPECT_NE(TrackZeroStatusText(s).find("FEh (changed by another program)"), std::string::npos)
        << TrackZeroStatusText(s);
    // A single-sector write elsewhere in track 0 is refused all the same.
    EXPECT_EQ(testing::WriteTrackZeroSector(writer, 3, mi.Bytes), kStatusChangedOnDisk);
    EXPECT_EQ(TrackZero(), before);
    disk.Sector(c.Changed)[7] ^= 0xFF;  // put back for the next case
  }
}

TEST_F(TrackZeroGuardTest, ReadingAgainAcceptsTheOtherProgramsChange) {
  ReadAll();
  disk.Sector(0)[0x1CE] = 0x80;  // the boot manager recorded a boot meanwhile
  EXPECT_TRUE(testing::WriteTrackZero(writer, mb, mi).ChangedOnDisk());
  ReadAll();
  EXPECT_EQ(mb.Bytes[0x1CE], 0x80);
  EXPECT_TRUE(testing::WriteTrackZero(writer, mb, mi).Ok());
}

TEST_F(TrackZeroGuardTest, ItsOwnWritesAreWhatItComparesWithNext) {
  ReadAll();
  mb.Bytes[0x1BE] = 0x80;
  ASSERT_TRUE(testing::WriteTrackZero(writer, mb, mi).Ok());
  mi.Bytes[0x284] = 0x02;
  EXPECT_TRUE(testing::WriteTrackZero(writer, mb, mi).Ok());
  // What it wrote itself is not someone else's change; a byte changed after it is.
  disk.Sector(1)[0] ^= 1;
  EXPECT_TRUE(testing::WriteTrackZero(writer, mb, mi).ChangedOnDisk());
}

TEST_F(TrackZeroGuardTest, AFailedWriteForgetsItsSectorsSoThatTheRetryGoesThrough) {
  ReadAll();
  // The first attempt fails after it may have changed the sector; the next ones pass.
  disk.FailTrackZero(TFaultDisk::TOp::Write, 1, 0x20, 1);
  mb.Bytes[0x1BE] = 0x80;
  const TTrackZeroStatus s = testing::WriteTrackZero(writer, mb, mi);
  EXPECT_TRUE(s.Ok()) << TrackZeroStatusText(s);
  EXPECT_EQ(disk.Sector(0)[0x1BE], 0x80);
}

TEST_F(TrackZeroGuardTest, AFailedReadBeforeTheWriteWritesNothing) {
  ReadAll();
  disk.FailTrackZero(TFaultDisk::TOp::Read, 1, 0x20);
  const std::vector<uint8_t> before = TrackZero();
  mb.Bytes[0x1BE] = 0x80;
  const TTrackZeroStatus s = testing::WriteTrackZero(writer, mb, mi);
  EXPECT_EQ(s.Manager, 0x20);
  EXPECT_EQ(s.FailedSector, 5);
  EXPECT_TRUE(s.NothingWritten());
  EXPECT_EQ(TrackZero(), before);
}

TEST_F(TrackZeroGuardTest, SectorsNeverReadAreNotComparedAndOtherAreasPassThrough) {
  // Nothing read yet: nothing to compare with, and no read before the write.
  EXPECT_EQ(testing::WriteTrackZeroSector(writer, 2, mi.Bytes), kStatusOk);
  EXPECT_EQ(disk.CountAttempts(TFaultDisk::TOp::Read), 0);
  // Only sectors 1 to 5 are compared: a read reaching further remembers no more, and a change
  // behind them or outside track 0 stops no write.
  std::vector<uint8_t> eight(8 * 512);
  ASSERT_EQ(writer.Read(1, 8, eight), kStatusOk);
  disk.Sector(5)[3] ^= 1;
  disk.Sector(63)[3] ^= 1;
  EXPECT_TRUE(testing::WriteTrackZero(writer, mb, mi).Ok());
  // The writer leaves the disk itself to its owner: the geometry is the disk's.
  EXPECT_EQ(&writer.Disk(), &disk);
  EXPECT_EQ(ReadDriveGeometry(writer.Disk(), kFirstHardDisk).MaxHead, kGeometry.MaxHead);
}

TEST_F(TrackZeroGuardTest, ASingleSectorReadIsComparedLikeTheRest) {
  // As the upgrade and a deinstall after a failed start read them: one sector at a time.
  std::vector<uint8_t> sector5(512);
  ASSERT_EQ(writer.Read(5, 1, sector5), kStatusOk);
  disk.Sector(4)[9] ^= 1;
  EXPECT_EQ(testing::WriteTrackZeroSector(writer, 2, mi.Bytes), kStatusChangedOnDisk);
  // A sector never read stays unchecked.
  disk.Sector(4)[9] ^= 1;
  disk.Sector(0)[9] ^= 1;
  EXPECT_EQ(testing::WriteTrackZeroSector(writer, 2, mi.Bytes), kStatusOk);
  // A failed read forgets what the sector held: what it left says nothing about the disk.
  disk.FailTrackZero(TFaultDisk::TOp::Read, 5, 0x20);
  EXPECT_EQ(writer.Read(5, 1, sector5), 0x20);
  disk.SetFailRule(nullptr);
  disk.Sector(4)[9] ^= 1;
  EXPECT_EQ(testing::WriteTrackZeroSector(writer, 3, mi.Bytes), kStatusOk);
}

}  // namespace
}  // namespace veldor

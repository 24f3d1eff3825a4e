// The one writer of track 0: the order of each kind of plan, the record it stamps, and what goes
// back after a failure.
#include "trackzero/track_zero_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/fault_disk.h"
#include "trackzero/pairing_record.h"

namespace veldor {
namespace {

using testing::TFaultDisk;
using TOp = TFaultDisk::TOp;

// Carries out plans on a simulated disk and judges each by its outcome, the order of its writes
// and the bytes left in sectors 1 to 5. The constructor gives each image a fill of its own, so a
// single byte tells whose sector stands on the disk. Carry makes a new writer for each plan; the
// test of a refusal keeps one writer instead, because that writer must have read track 0 before
// the disk changes.
class TrackZeroWriterTest : public ::testing::Test {
 protected:
  // The geometry names the last cylinder, head and sector: 80 * 16 * 63 gives the same 80 * 1008
  // sectors.
  TrackZeroWriterTest() : disk({79, 15, 63}, 80 * 1008) {
    // The disk holds `before` in sectors 2 to 5; what is written is told apart by its bytes.
    before.Bytes.fill(0x11);
    std::copy(before.Bytes.begin(), before.Bytes.end(), disk.Data().begin() + 512);
    mb.Bytes.fill(0xAB);
    mi.Bytes.fill(0xCD);
  }

  std::vector<int> WrittenSectors() const {
    std::vector<int> sectors;
    for (const TFaultDisk::TTransfer& t : disk.Transfers())
      if (t.Op == TOp::Write) sectors.push_back(t.SectorByte);
    return sectors;
  }

  // Plans count sectors from 1 and the disk counts from 0, so sector 5 is compared with
  // disk.Sector(4).
  bool HoldsBefore(int sector) {
    const auto on = disk.Sector(static_cast<uint64_t>(sector - 1));
    const auto was = ManagerSector(before, sector);
    return std::equal(on.begin(), on.end(), was.begin());
  }

  // A writer that read nothing yet, as at a program's start.
  TPlanOutcome Carry(const TTrackZeroPlan& plan) { return TTrackZeroWriter(disk).CarryOut(plan); }

  TFaultDisk disk;
  TMasterBoot mb;
  TManagerImage mi, before;
};

TEST_F(TrackZeroWriterTest, ARemovalAnnouncesItselfRestoresSector1AndClearsFromSector2) {
  std::array<uint8_t, 512> restored{};
  restored.fill(0x5A);
  const TPlanOutcome o = Carry(RemovalPlan(restored, before));
  EXPECT_TRUE(o.Ok());
  EXPECT_EQ(o.Written, 6);
  // Sector 5 goes out twice, first with the announcement and last as zeros, so the announcement
  // outlasts the clearing of sectors 2 to 4.
  EXPECT_EQ(WrittenSectors(), (std::vector<int>{5, 1, 2, 3, 4, 5}));
  EXPECT_EQ(disk.Sector(0)[0], 0x5A);
  for (uint64_t s = 1; s <= 4; ++s)
    EXPECT_TRUE(std::ranges::all_of(disk.Sector(s), [](uint8_t b) { return b == 0; }));
}

TEST_F(TrackZeroWriterTest, ARemovalStoppedBeforeSector1LeavesTheAnnouncementInSector5) {
  std::array<uint8_t, 512> restored{};
  restored.fill(0x5A);
  disk.FailTrackZero(TOp::Write, 1, 0x20);
  const TPlanOutcome o = Carry(RemovalPlan(restored, before));
  // The one write that counts is the announcement in sector 5; the failure at sector 1 ends the
  // plan before anything is cleared.
  EXPECT_EQ(o.Written, 1);
  EXPECT_EQ(o.FailedSector, 1);
  EXPECT_EQ(o.Status, 0x20);
  EXPECT_EQ(disk.Sector(0)[0], 0x00);
  TManagerImage onDisk;
  // Skipping the 512 bytes of sector 1 lines the image up with sectors 2 to 5, so its offset
  // 0x600, three sectors in, is the first byte of sector 5.
  std::copy_n(disk.Data().begin() + 512, onDisk.Bytes.size(), onDisk.Bytes.begin());
  const auto record = ReadPairingRecord(onDisk);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->Kind, TRecordKind::Removal);
  EXPECT_EQ(record->LoaderCrc, Crc32(restored));
  // The boot manager's code in sector 5 stays as the disk held it.
  EXPECT_EQ(onDisk.Bytes[0x600], 0x11);
}

TEST_F(TrackZeroWriterTest, AFailedSectorGoesBackWithTheSectorsWrittenBeforeIt) {
  struct TCase {
    uint8_t Failing;
    std::vector<int> PutBack;
  };
  // The plan writes from sector 5 down to 1. A failure at 3 therefore leaves 4 and 5 to restore
  // besides 3 itself, while one at 1 restores 2 to 5 but not sector 1.
  for (const TCase& c : {TCase{3, {3, 4, 5}}, TCase{5, {5}}, TCase{1, {2, 3, 4, 5}}}) {
    SCOPED_TRACE(int{c.Failing});
    std::copy(before.Bytes.begin(), before.Bytes.end(), disk.Data().begin() + 512);
    // The failing sector fails its first transfer only, so that its put-back goes through.
    disk.FailTrackZero(TOp::Write, c.Failing, 0x20, 5);
    const TPlanOutcome o = Carry(PutBackOnFailure(BothImagesPlan(mb, mi), before));
    EXPECT_EQ(o.FailedSector, c.Failing);
    std::vector<int> putBack;
    for (const TPutBack& p : o.PutBack) putBack.push_back(p.Sector);
    EXPECT_EQ(putBack, c.PutBack);
    EXPECT_TRUE(o.PutBackOk());
    for (int s = 2; s <= 5; ++s) EXPECT_TRUE(HoldsBefore(s)) << "sector " << s;
    EXPECT_EQ(disk.Sector(0)[0], 0x00) << "sector 1 is never written after a failure";
    disk.SetFailRule(nullptr);
  }
}

TEST_F(TrackZeroWriterTest, AFailedPutBackIsReportedAndTheRestStillGoesBack) {
  // This failure lasts, unlike the one-time failure above, so the put-back of sector 4 meets it
  // again.
  disk.FailTrackZero(TOp::Write, 4, 0x03);
  const TPlanOutcome o = Carry(PutBackOnFailure(BothImagesPlan(mb, mi), before));
  EXPECT_EQ(o.FailedSector, 4);
  ASSERT_EQ(o.PutBack.size(), 2u);
  EXPECT_EQ(o.PutBack[0].Sector, 4);
  EXPECT_EQ(o.PutBack[0].Status, 0x03);
  EXPECT_EQ(o.PutBack[1].Sector, 5);
  EXPECT_EQ(o.PutBack[1].Status, kStatusOk);
  EXPECT_FALSE(o.PutBackOk());
  EXPECT_TRUE(HoldsBefore(5));
}

TEST_F(TrackZeroWriterTest, AFirstWriteRefusedForAChangedTrackZeroPutsNothingBack) {
  TTrackZeroWriter writer(disk);
  TMasterBoot read;
  TManagerImage readManager;
  ASSERT_TRUE(writer.Read(read, readManager).Ok());
  // Flipping a bit changes the byte whatever it held, so the disk no longer matches what the
  // writer read.
  disk.Sector(0)[0x1BE] ^= 0x80;  // another program's write
  // From here the count covers CarryOut alone.
  disk.ClearAttempts();
  const TPlanOutcome o = writer.CarryOut(PutBackOnFailure(BothImagesPlan(mb, mi), before));
  EXPECT_TRUE(o.Refused());
  EXPECT_EQ(o.Written, 0);
  EXPECT_TRUE(o.PutBack.empty());
  EXPECT_EQ(disk.CountAttempts(TOp::Write), 0);
  EXPECT_TRUE(o.BothImages().ChangedOnDisk());
  EXPECT_TRUE(o.BothImages().NothingWritten());
}

TEST_F(TrackZeroWriterTest, SectorsGoOutAsGivenWithoutARecord) {
  std::vector<TSectorWrite> writes = {{4, {}}, {1, {}}};
  writes[0].Bytes.fill(0x44);
  writes[1].Bytes.fill(0x01);
  const TPlanOutcome o = Carry(SectorsPlan(writes));
  EXPECT_TRUE(o.Ok());
  // The order given is kept: 4 before 1, with no extra write to sector 5.
  EXPECT_EQ(WrittenSectors(), (std::vector<int>{4, 1}));
  EXPECT_TRUE(std::ranges::all_of(disk.Sector(3), [](uint8_t b) { return b == 0x44; }));
  EXPECT_TRUE(HoldsBefore(5)) << "sector 5 keeps its record";
}

}  // namespace
}  // namespace veldor

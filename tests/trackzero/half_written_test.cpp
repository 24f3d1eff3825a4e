// The pairing record in sector 5 and what CheckTrackZero reads from it.
#include "trackzero/half_written.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/fault_disk.h"
#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

class HalfWrittenTest : public ::testing::Test {
 protected:
  HalfWrittenTest() {
    ComposeMasterBoot(TMasterBoot{}, mb);
    TPartitionEntry e;
    e.SysType = 0x06;
    e.StartSector = 1;
    e.StartHead = 1;
    mb.SetPrimarySlot(1, e);
    MarkUsedEntries(mb);
    ComposeManagerImage(mb, mi);
    SetEntryName(mi, 1, "DOS");
    StampPairingRecord(mb, mi);
  }
  TMasterBoot mb;
  TManagerImage mi;
};

TEST_F(HalfWrittenTest, ATrackZeroAsWrittenIsWhole) {
  EXPECT_EQ(CheckTrackZero(mb, mi).State, THalfWritten::None);
  // The boot manager's own write of the last selection is no half-write.
  mb.Bytes[mbr_offset::kBootTable + kEntrySize] = 0x80;
  mb.Bytes[mbr_offset::kBootTable + kEntrySize + 4] = 0x06;
  EXPECT_EQ(CheckTrackZero(mb, mi).State, THalfWritten::None);
  // Nor is another tool's rewrite of the boot table or of the disk identifier.
  mb.Bytes[mbr_offset::kBootTable + 1] = 0xFE;
  mb.Bytes[mbr_offset::kDiskIdentifier] = 0x42;
  EXPECT_EQ(CheckTrackZero(mb, mi).State, THalfWritten::None);
}

TEST_F(HalfWrittenTest, WithoutAWholeRecordOrBootManagerThereIsNothingToCompare) {
  TMasterBoot other = mb;
  other.Bytes[0xEE + 4] = 0x07;  // would differ from the record
  TManagerImage damaged = mi;
  damaged.Bytes[mgr_offset::kUnused + 40] ^= 1;  // the record's own CRC no longer fits
  EXPECT_EQ(CheckTrackZero(other, damaged).State, THalfWritten::None);
  TManagerImage noRecord = mi;
  std::fill(noRecord.Bytes.begin() + mgr_offset::kUnused, noRecord.Bytes.end(), uint8_t{0});
  EXPECT_EQ(CheckTrackZero(other, noRecord).State, THalfWritten::None);
  TManagerImage notInstalled = mi;
  notInstalled.Bytes[0] = 0;
  EXPECT_EQ(CheckTrackZero(other, notInstalled).State, THalfWritten::None);
}

TEST_F(HalfWrittenTest, ASector1BehindItsBootManagerIsWrittenFromTheRecord) {
  TMasterBoot old = mb;
  old.SetPrimarySlot(1, TPartitionEntry{});
  const TTrackZeroFinding f = CheckTrackZero(old, mi);
  EXPECT_EQ(f.State, THalfWritten::SectorOneMissing);
  ASSERT_EQ(f.Writes.size(), 1u);
  EXPECT_EQ(f.Writes[0].Sector, 1);
  EXPECT_TRUE(std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(), mb.Bytes.begin()));
}

// The boot sector an Install replaced: another loader, and in its boot table the partition that
// the install moved into the menu.
TMasterBoot ReplacedByInstall(const TMasterBoot& installed) {
  TMasterBoot foreign = installed;
  std::fill_n(foreign.Bytes.begin(), mbr_offset::kDiskIdentifier, uint8_t{0x90});
  TPartitionEntry dos = installed.PrimarySlot(1);
  dos.BootIndicator = 0x80;
  foreign.SetBootSlot(1, dos);
  return foreign;
}

TEST_F(HalfWrittenTest, AnotherLoaderGetsThisBuildsLoaderWhenTheRecordNamesIt) {
  TMasterBoot foreign = ReplacedByInstall(mb);
  foreign.Bytes[mbr_offset::kBootTable + kEntrySize] = 0x80;  // its own slot 2 is not kept
  const TTrackZeroFinding f = CheckTrackZero(foreign, mi);
  ASSERT_EQ(f.State, THalfWritten::SectorOneMissing);
  EXPECT_TRUE(std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(), mb.Bytes.begin()));
}

// What other programs do to sector 1 after a whole write: no write of this program's explains
// it, and nothing is offered that would write over it.
TEST_F(HalfWrittenTest, AnotherProgramsSectorOneIsNoHalfWrite) {
  TPartitionEntry added;
  added.SysType = 0x83;
  added.StartSector = 1;
  added.StartCylinder = 5;
  added.FirstSector = 5040;
  added.SectorCount = 1008;
  struct TCase {
    const char* What;
    TMasterBoot Sector1;
  };
  TMasterBoot zeroedCode = mb;  // dd if=/dev/zero bs=440 count=1
  std::fill_n(zeroedCode.Bytes.begin(), 440, uint8_t{0});
  TMasterBoot zeroedAndAdded = zeroedCode;  // after sfdisk --append
  zeroedAndAdded.SetBootSlot(2, added);
  TMasterBoot otherCode = mb;  // another boot loader's 446 bytes
  std::fill_n(otherCode.Bytes.begin(), mbr_offset::kBootTable, uint8_t{0xFA});
  // A boot sector saved before the tables changed, written back by hand: its boot table holds
  // a partition that the last write no longer has.
  TMasterBoot savedBefore = ReplacedByInstall(mb);
  savedBefore.SetBootSlot(3, added);
  TMasterBoot otherIdentifier = ReplacedByInstall(mb);
  otherIdentifier.Bytes[mbr_offset::kDiskIdentifier] ^= 0x55;
  for (const TCase& c :
       {TCase{"boot code zeroed", zeroedCode},
        TCase{"zeroed and a partition added", zeroedAndAdded}, TCase{"another loader", otherCode},
        TCase{"an older saved boot sector", savedBefore},
        TCase{"another disk's boot sector", otherIdentifier}}) {
    SCOPED_TRACE(c.What);
    const TTrackZeroFinding f = CheckTrackZero(c.Sector1, mi);
    EXPECT_EQ(f.State, THalfWritten::ChangedByAnotherProgram);
    EXPECT_TRUE(f.Writes.empty());
    EXPECT_FALSE(IsHalfWritten(f.State));
  }
  EXPECT_TRUE(IsHalfWritten(CheckTrackZero(ReplacedByInstall(mb), mi).State));
  EXPECT_FALSE(IsHalfWritten(THalfWritten::None));
}

TEST_F(HalfWrittenTest, ASector3LeftBehindIsCompletedBeforeSector1) {
  TManagerImage half = mi;
  SetEntryName(half, 1, "OLD");  // sector 3 from the write before
  TMasterBoot old = mb;
  old.Bytes[0xEE + 1] = 9;  // and sector 1 too
  const TTrackZeroFinding f = CheckTrackZero(old, half);
  EXPECT_EQ(f.State, THalfWritten::ManagerPartlyWritten);
  ASSERT_EQ(f.Writes.size(), 2u);
  EXPECT_EQ(f.Writes[0].Sector, 3);
  EXPECT_TRUE(
      std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(), ManagerSector(mi, 3).begin()));
  EXPECT_EQ(f.Writes[1].Sector, 1);
}

TEST_F(HalfWrittenTest, ASector4NotYetWrittenMeansTheWriteChangedNothingThatBoots) {
  TManagerImage before = mi;
  ManagerSector(before, 4)[10] ^= 0xFF;
  TMasterBoot old = mb;
  old.Bytes[mbr_offset::kBootTable + 1] = 9;
  EXPECT_EQ(CheckTrackZero(old, before).State, THalfWritten::None);
}

// Stopped after sector 5 alone, with another primary table in sector 1: the boot manager would
// refuse every entry, so sector 5 is written again with the record of sectors 1 to 4.
TEST_F(HalfWrittenTest, ARecordAheadOfAnotherPrimaryTableIsStampedAgainForTheSectorsBefore) {
  TManagerImage before = mi;
  ManagerSector(before, 4)[10] ^= 0xFF;
  TMasterBoot old = mb;
  old.Bytes[0xEE + 1] = 9;
  const TTrackZeroFinding f = CheckTrackZero(old, before);
  EXPECT_EQ(f.State, THalfWritten::RecordAhead);
  ASSERT_EQ(f.Writes.size(), 1u);
  EXPECT_EQ(f.Writes[0].Sector, 5);
  TManagerImage restamped = before;
  StampPairingRecord(old, restamped);
  EXPECT_TRUE(std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(),
                         ManagerSector(restamped, 5).begin()));
  TManagerImage whole = before;
  std::copy(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(), ManagerSector(whole, 5).begin());
  EXPECT_EQ(CheckTrackZero(old, whole).State, THalfWritten::None);
}

TEST_F(HalfWrittenTest, SectorsThatNeitherDiskNorTemplateHoldCannotBeCompleted) {
  // Written by a build whose code differs from the embedded template...
  TManagerImage other = mi;
  ManagerSector(other, 2)[100] ^= 0xFF;
  StampPairingRecord(mb, other);
  // ...and found with yet another sector 2: neither the disk nor the template has the one named.
  TManagerImage half = other;
  ManagerSector(half, 2)[100] ^= 0x0F;
  EXPECT_EQ(CheckTrackZero(mb, half).State, THalfWritten::CannotComplete);
  // A sector 2 that the embedded template has is rebuilt from it.
  TManagerImage damaged = mi;
  ManagerSector(damaged, 2)[100] ^= 0xFF;
  const TTrackZeroFinding f = CheckTrackZero(mb, damaged);
  EXPECT_EQ(f.State, THalfWritten::ManagerPartlyWritten);
  ASSERT_EQ(f.Writes.size(), 1u);
  EXPECT_TRUE(std::equal(f.Writes[0].Bytes.begin(), f.Writes[0].Bytes.end(),
                         ManagerSector(ManagerTemplate(), 2).begin()));
}

TEST_F(HalfWrittenTest, AnInterruptedDeinstallIsCompletedOnceSector1IsRestored) {
  TMasterBoot restored;
  restored.Bytes.fill(0x33);
  TManagerImage announced = mi;
  StampRemovalRecord(restored.Bytes, announced);
  EXPECT_EQ(CheckTrackZero(mb, announced).State, THalfWritten::None)
      << "sector 1 not yet restored: the boot manager is whole";
  const TTrackZeroFinding f = CheckTrackZero(restored, announced);
  EXPECT_EQ(f.State, THalfWritten::RemovalInterrupted);
  ASSERT_EQ(f.Writes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.Writes[i].Sector, i + 2);
    EXPECT_TRUE(std::all_of(f.Writes[i].Bytes.begin(), f.Writes[i].Bytes.end(),
                            [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(HalfWrittenTest, TheWholeWritesGoOutInOrderAndStopAtAFailure) {
  TFaultDisk disk({9, 15, 63}, 10 * 16 * 63);
  TTrackZeroFinding f;
  f.Writes = {{3, {}}, {2, {}}, {1, {}}};
  f.Writes[2].Bytes.fill(0x11);
  disk.FailTrackZero(TFaultDisk::TOp::Write, 2, 0x20);
  TTrackZeroWriter writer(disk);
  TPlanOutcome o = writer.CarryOut(SectorsPlan(f.Writes));
  EXPECT_EQ(o.Status, 0x20);
  EXPECT_EQ(o.FailedSector, 2);
  EXPECT_EQ(disk.Sector(0)[0], 0x00) << "sector 1 waits for the sectors before it";
  disk.SetFailRule(nullptr);
  o = writer.CarryOut(SectorsPlan(f.Writes));
  EXPECT_EQ(o.Status, kStatusOk);
  EXPECT_EQ(disk.Sector(0)[0], 0x11);
}

TEST(PairingRecord, Crc32OfAKnownText) {
  const std::string text = "123456789";
  EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

}  // namespace
}  // namespace veldor

#include "update/old_release.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/update/update_fixtures.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

using testing::OldReleaseWithThreeEntries;
using testing::TestTemplate;

TEST(MarkOldReleaseSlots, SetsTheDriveBitOfEveryUsedSlotUpTo13) {
  TMasterBoot mb = OldReleaseWithThreeEntries().MasterBoot;
  mb.PrimarySlotBytes(3)[entry_offset::kBootIndicator] = 0x81;
  const TMasterBoot before = mb;
  MarkOldReleaseSlots(mb);
  EXPECT_EQ(mb.PrimarySlotBytes(1)[0], 0x80);
  EXPECT_EQ(mb.PrimarySlotBytes(2)[0], 0x80);
  EXPECT_EQ(mb.PrimarySlotBytes(3)[0], 0x81);   // other bits stay
  EXPECT_EQ(mb.PrimarySlotBytes(4)[0], 0x12);   // free: left alone, whatever byte 0 holds
  EXPECT_EQ(mb.PrimarySlotBytes(13)[0], 0x81);  // one slot more than the Save of the program
  // Nothing but those bytes changed.
  for (size_t i = 0; i < mb.Bytes.size(); ++i) {
    const bool markedByte = i == 0x0EE || i == 0x0FE || i == 0x1AE;
    if (!markedByte) {
      EXPECT_EQ(mb.Bytes[i], before.Bytes[i]) << "offset " << i;
    }
  }
}

TEST(TakeOverOldRecords, Records1To13MoveFrom281hTo346hAndTheOptionsReset) {
  const TOldManagerImage old = OldReleaseWithThreeEntries().Old;
  const TManagerImage tmpl = TestTemplate();
  TManagerImage fresh = tmpl;
  TakeOverOldRecords(old, fresh);

  for (int k = 1; k <= 13; ++k) {
    const auto from = old.Record(k);
    const auto to = fresh.Record(k);
    EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin())) << "record " << k;
  }
  EXPECT_EQ(GetEntryName(fresh, 1), "MS-DOS 6.22");
  EXPECT_EQ(GetEntryName(fresh, 3), "Daten");
  EXPECT_EQ(CountPrimaryEntries(fresh), 3);
  EXPECT_EQ(fresh.Record(5)[0], 0x00);
  EXPECT_EQ(fresh.Bytes[mgr_offset::kAutobootTime], 0x60);
  EXPECT_EQ(fresh.Bytes[mgr_offset::kDefaultEntry], 0x00);
  EXPECT_EQ(fresh.Bytes[mgr_offset::kThruboot], 0x00);
  // Everything outside records 1 to 13 and the options is the template's.
  for (size_t i = 0; i < fresh.Bytes.size(); ++i) {
    const bool options = i >= mgr_offset::kAutobootTime && i <= mgr_offset::kThruboot;
    const bool records = i >= mgr_offset::kNameRecords + kRecordSize &&
                         i < mgr_offset::kNameRecords + 14 * kRecordSize;
    if (!options && !records) {
      EXPECT_EQ(fresh.Bytes[i], tmpl.Bytes[i]) << "offset " << i;
    }
  }
}

TEST(HasCurrentLayout, TellsAnImageOfThisReleaseFromAnOldOne) {
  const TManagerImage& tmpl = ManagerTemplate();
  EXPECT_FALSE(HasCurrentLayout(OldReleaseWithThreeEntries().Old, tmpl));
  EXPECT_FALSE(HasCurrentLayout(OldReleaseWithThreeEntries().Old, TestTemplate()));

  // Sectors 2 to 4 of a disk on which this release installed two entries.
  TMasterBoot mb;
  ComposeMasterBoot(TMasterBoot{}, mb);
  TPartitionEntry e;
  e.SysType = 0x06;
  mb.SetPrimarySlot(1, e);
  mb.SetPrimarySlot(2, e);
  TManagerImage current;
  ComposeManagerImage(mb, current);
  TOldManagerImage asRead;
  std::copy_n(current.Bytes.begin(), asRead.Bytes.size(), asRead.Bytes.begin());
  EXPECT_TRUE(HasCurrentLayout(asRead, tmpl));

  // A template without frame lines proves nothing, even when the bytes agree.
  TManagerImage bare;
  bare.Bytes[0] = 0xB8;
  bare.Bytes[1] = 0x03;
  EXPECT_FALSE(HasCurrentLayout(TOldManagerImage{}, bare));
}

TEST(IsInstalledOld, LooksAtB803Only) {
  TOldManagerImage old;
  EXPECT_FALSE(IsInstalled(old));
  old.Bytes[0] = 0xB8;
  EXPECT_FALSE(IsInstalled(old));
  old.Bytes[1] = 0x03;
  EXPECT_TRUE(IsInstalled(old));
  old.Bytes[0] = 0xB9;
  EXPECT_FALSE(IsInstalled(old));
}

}  // namespace
}  // namespace veldor

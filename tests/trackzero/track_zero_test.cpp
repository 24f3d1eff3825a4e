#include "trackzero/track_zero.h"
#include "app/disk_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "disk/type_names.h"
#include "tests/support/fault_disk.h"
#include "tests/support/track_zero_write.h"
#include "text/cp437.h"
#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

TPartitionEntry Entry(uint8_t type, uint32_t count, uint8_t drive = 0) {
  TPartitionEntry e;
  e.BootIndicator = drive;
  e.SysType = type;
  e.StartHead = 1;
  e.StartSector = 1;
  e.EndHead = 15;
  e.EndSector = 63;
  e.SectorCount = count;
  return e;
}

// A master boot record with the given types in primary slots 1.. and its composed manager.
void Installed(TMasterBoot& mb, TManagerImage& mi, std::initializer_list<uint8_t> types) {
  ComposeMasterBoot(TMasterBoot{}, mb);
  int k = 1;
  for (uint8_t t : types) {
    mb.SetPrimarySlot(k, Entry(t, 1000u * static_cast<uint32_t>(k)));
    ++k;
  }
  ComposeManagerImage(mb, mi);
}

std::string Record(const TManagerImage& mi, int k) {
  const auto r = mi.Record(k);
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

std::string EntryLine(const std::string& text) {
  std::string line = "\xBA    " + text;
  line.resize(46, ' ');
  return line + "\xBA" + std::string(1, '\0');
}

const std::string kBottomFrame = "\xC8" + std::string(45, '\xCD') + "\xBC" + std::string(1, '\0');

// The menu's records end behind entry n: the bottom frame in record n + 1, the end mark (a zero
// first byte) in record n + 2.
::testing::AssertionResult MenuEndsBehind(const TManagerImage& mi, int n) {
  if (Record(mi, n + 1) != kBottomFrame)
    return ::testing::AssertionFailure() << "record " << n + 1 << " is no bottom frame";
  if (mi.Record(n + 2)[0] != 0x00)
    return ::testing::AssertionFailure() << "record " << n + 2 << " is no end mark";
  return ::testing::AssertionSuccess();
}

bool SlotIsZero(const TMasterBoot& mb, int k) {
  const auto s = mb.PrimarySlotBytes(k);
  return std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 0; });
}

TEST(ReadTrackZero, ReadsSector1AndThenSectors2To5InOneRead) {
  TFaultDisk disk({79, 15, 63}, 80 * 1008);
  for (uint64_t s = 0; s < 5; ++s) std::fill_n(disk.Sector(s).begin(), 512, uint8_t(0x10 + s));
  TMasterBoot mb;
  TManagerImage mi;
  const TTrackZeroStatus st = ReadTrackZero(disk, mb, mi);
  EXPECT_TRUE(st.Ok());
  EXPECT_EQ(mb.Bytes[0], 0x10);
  EXPECT_EQ(mb.Bytes[511], 0x10);
  EXPECT_EQ(mi.Bytes[0], 0x11);
  EXPECT_EQ(mi.Bytes[2047], 0x14);
  ASSERT_EQ(disk.Attempts().size(), 2u);
  EXPECT_EQ(disk.Attempts()[0].SectorByte, 1);
  EXPECT_EQ(disk.Attempts()[0].Count, 1);
  EXPECT_EQ(disk.Attempts()[1].SectorByte, 2);
  EXPECT_EQ(disk.Attempts()[1].Count, 4);
}

TEST(ReadTrackZero, ReportsEachFailedReadSeparately) {
  TFaultDisk disk({79, 15, 63}, 80 * 1008);
  disk.FailTrackZero(TFaultDisk::TOp::Read, 2, 0x20);
  TMasterBoot mb;
  TManagerImage mi;
  TTrackZeroStatus st = ReadTrackZero(disk, mb, mi);
  EXPECT_TRUE(st.MasterBootOk());
  EXPECT_FALSE(st.ManagerOk());
  EXPECT_EQ(st.Manager, 0x20);
  EXPECT_EQ(disk.CountAttempts(TFaultDisk::TOp::Read), 1 + 5);
  EXPECT_EQ(TrackZeroStatusText(st), "sectors 2 to 5: 20h (controller failure)");

  disk.FailTrackZero(TFaultDisk::TOp::Read, 1, 0x04);
  st = ReadTrackZero(disk, mb, mi);
  EXPECT_FALSE(st.MasterBootOk());
  EXPECT_TRUE(st.ManagerOk());
  EXPECT_EQ(TrackZeroStatusText(st), "sector 1: 04h (sector not found)");
}

TEST(WriteTrackZero, WritesSectors5To2OneAtATimeAndSector1Last) {
  TFaultDisk disk({79, 15, 63}, 80 * 1008);
  TMasterBoot mb;
  TManagerImage mi;
  mb.Bytes.fill(0xAB);
  mi.Bytes.fill(0xCD);
  const TTrackZeroStatus st = testing::WriteTrackZero(disk, mb, mi);
  EXPECT_TRUE(st.Ok()) << TrackZeroStatusText(st);
  EXPECT_EQ(st.SectorsWritten, 5);
  EXPECT_EQ(disk.Sector(0)[0], 0xAB);
  EXPECT_EQ(disk.Sector(1)[0], 0xCD);
  EXPECT_EQ(disk.Sector(4)[0x15], 0xCD);
  EXPECT_EQ(disk.Sector(5)[0], 0x00);
  // Each write after the first is preceded by the read that checks the sectors written so far
  // (one read from sector 1 up to sector 5, the last one known).
  using TOp = TFaultDisk::TOp;
  const std::vector<std::tuple<TOp, uint8_t, uint8_t>> order = {
      {TOp::Write, 5, 1}, {TOp::Read, 1, 5},  {TOp::Write, 4, 1},
      {TOp::Read, 1, 5},  {TOp::Write, 3, 1}, {TOp::Read, 1, 5},
      {TOp::Write, 2, 1}, {TOp::Read, 1, 5},  {TOp::Write, 1, 1}};
  ASSERT_EQ(disk.Attempts().size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& a = disk.Attempts()[i];
    EXPECT_EQ(std::tuple(a.Op, a.SectorByte, a.Count), order[i]) << i;
  }
  // Sector 5 carries the record of this write; the image in memory is left as it was.
  TManagerImage onDisk;
  std::copy_n(disk.Data().begin() + 512, 2048, onDisk.Bytes.begin());
  TManagerImage stamped = mi;
  StampPairingRecord(mb, stamped);
  EXPECT_EQ(onDisk, stamped);
  EXPECT_TRUE(ReadPairingRecord(onDisk).has_value());
  EXPECT_EQ(mi.Bytes[0x616], 0xCD);
}

TEST(WriteTrackZero, Sector1WaitsForTheWholeBootManager) {
  for (const uint8_t failing : {uint8_t{5}, uint8_t{4}, uint8_t{3}, uint8_t{2}}) {
    SCOPED_TRACE(int{failing});
    TFaultDisk disk({79, 15, 63}, 80 * 1008);
    disk.FailTrackZero(TFaultDisk::TOp::Write, failing, 0x20);
    TMasterBoot mb;
    mb.Bytes.fill(0xAB);
    const TTrackZeroStatus st = testing::WriteTrackZero(disk, mb, TManagerImage{});
    EXPECT_FALSE(st.Ok());
    EXPECT_FALSE(st.MasterBootAttempted);
    EXPECT_EQ(st.FailedSector, failing);
    EXPECT_EQ(st.SectorsWritten, 5 - failing);
    EXPECT_EQ(disk.Sector(0)[0], 0x00) << "sector 1 is not written";
    EXPECT_EQ(TrackZeroStatusText(st), "sector " + std::to_string(failing) +
                                           ": 20h (controller failure), sector 1 was not written");
  }
}

TEST(WriteTrackZero, ReportsAFailedSector1AfterTheBootManager) {
  TFaultDisk disk({79, 15, 63}, 80 * 1008);
  disk.FailTrackZero(TFaultDisk::TOp::Write, 1, 0x03);
  TManagerImage mi;
  mi.Bytes.fill(0xCD);
  const TTrackZeroStatus st = testing::WriteTrackZero(disk, TMasterBoot{}, mi);
  EXPECT_TRUE(st.ManagerOk());
  EXPECT_FALSE(st.MasterBootOk());
  EXPECT_EQ(st.SectorsWritten, 4);
  EXPECT_EQ(disk.Sector(1)[0], 0xCD);
  EXPECT_EQ(TrackZeroStatusText(st), "sector 1: 03h (write-protected)");
}

TEST(IsInstalled, LooksAtTheFirstTwoBytesOnly) {
  TManagerImage mi;
  mi.Bytes.fill(0x5A);
  mi.Bytes[0] = 0xB8;
  mi.Bytes[1] = 0x03;
  EXPECT_TRUE(IsInstalled(mi));
  mi.Bytes[1] = 0x04;
  EXPECT_FALSE(IsInstalled(mi));
  EXPECT_FALSE(IsInstalled(TManagerImage{}));
  EXPECT_TRUE(IsInstalled(ManagerTemplate()));
}

TEST(MarkUsedEntries, SetsTheDriveBitOfUsedSlotsOnly) {
  TMasterBoot mb;
  mb.SetPrimarySlot(1, Entry(0x06, 100, 0x00));
  mb.SetPrimarySlot(2, Entry(0x01, 100, 0x05));
  mb.SetPrimarySlot(12, Entry(0x04, 100, 0x00));
  mb.PrimarySlotBytes(13)[4] = 0x06;  // slot 13 is never touched
  mb.SetBootSlot(1, Entry(0x06, 100, 0x00));
  MarkUsedEntries(mb);
  EXPECT_EQ(mb.PrimarySlot(1).BootIndicator, 0x80);
  EXPECT_EQ(mb.PrimarySlot(2).BootIndicator, 0x85);
  EXPECT_EQ(mb.PrimarySlot(12).BootIndicator, 0x80);
  for (int k = 3; k <= 11; ++k) EXPECT_TRUE(SlotIsZero(mb, k)) << k;
  EXPECT_EQ(mb.PrimarySlotBytes(13)[0], 0x00);
  EXPECT_EQ(mb.BootSlot(1).BootIndicator, 0x00);
}

TEST(ComposeMasterBoot, TakesTheTemplateTheCurrentDiskIdentifierAndBootTable) {
  TMasterBoot current;
  current.Bytes.fill(0x77);
  const uint8_t identifier[6] = {0x78, 0x56, 0x34, 0x12, 0x5A, 0x5A};
  std::copy(std::begin(identifier), std::end(identifier), current.Bytes.begin() + 0x1B8);
  current.SetBootSlot(1, Entry(0x06, 500));
  TMasterBoot fresh;
  ComposeMasterBoot(current, fresh);
  const auto& t = MasterBootTemplate().Bytes;
  EXPECT_TRUE(std::equal(t.begin(), t.begin() + 0x1B8, fresh.Bytes.begin()));
  EXPECT_TRUE(
      std::equal(std::begin(identifier), std::end(identifier), fresh.Bytes.begin() + 0x1B8));
  EXPECT_TRUE(std::equal(current.Bytes.begin() + 0x1BE, current.Bytes.begin() + 0x1FE,
                         fresh.Bytes.begin() + 0x1BE));
  EXPECT_EQ(fresh.Bytes[0x1FE], 0x55);
  EXPECT_EQ(fresh.Bytes[0x1FF], 0xAA);
}

TEST(ComposeManagerImage, OneUsedSlot) {
  TMasterBoot mb;
  TManagerImage mi;
  mi.Bytes.fill(0xEE);
  Installed(mb, mi, {0x06});
  EXPECT_EQ(Record(mi, 1), EntryLine(" BIGDOS"));
  EXPECT_TRUE(MenuEndsBehind(mi, 1));
  EXPECT_EQ(CountPrimaryEntries(mi), 1);
  EXPECT_EQ(mi.Bytes[0x616], 0xEE) << "the pairing record's room is left as it was";
  EXPECT_EQ(mi.Bytes[0x7C4], 0xEE);
  const auto& t = ManagerTemplate().Bytes;
  EXPECT_TRUE(std::equal(t.begin() + 0x7C5, t.end(), mi.Bytes.begin() + 0x7C5))
      << "program part 3 (7C5h-7FFh) comes from the template";
  EXPECT_FALSE(std::all_of(t.begin() + 0x7C5, t.end(), [](uint8_t b) { return b == 0; }));
}

TEST(ComposeManagerImage, TwelveUsedSlots) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {1, 2, 4, 6, 7, 8, 0x16, 0x63, 0x64, 0x65, 0x75, 0x82});
  for (int k = 1; k <= 12; ++k)
    EXPECT_EQ(Record(mi, k), EntryLine(TypeName(mb.PrimarySlot(k).SysType))) << k;
  EXPECT_EQ(Record(mi, 13), kBottomFrame);
  EXPECT_EQ(mi.Bytes[0x5E6], 0x00);
  const auto& t = ManagerTemplate().Bytes;
  EXPECT_TRUE(std::equal(t.begin() + 0x5E7, t.begin() + 0x616, mi.Bytes.begin() + 0x5E7));
  EXPECT_EQ(CountPrimaryEntries(mi), 12);
}

TEST(ComposeManagerImage, ResetsTheOptionsAndStopsAtTheFirstFreeSlot) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {});
  SetAutobootTime(mi, 5);
  SetThruboot(mi, true);
  mb.SetPrimarySlot(1, Entry(0x06, 10));
  mb.SetPrimarySlot(3, Entry(0x04, 10));  // behind a free slot: not listed
  ComposeManagerImage(mb, mi);
  EXPECT_EQ(mi.Bytes[0x283], 0x60);
  EXPECT_EQ(mi.Bytes[0x285], 0x00);
  EXPECT_EQ(CountPrimaryEntries(mi), 1);
  EXPECT_EQ(Record(mi, 2), kBottomFrame);
}

TEST(EntryNames, ComposeSetAndGet) {
  TManagerImage mi = ManagerTemplate();
  ComposeEntryLine(mi, 1, " BIGDOS");
  EXPECT_EQ(Record(mi, 1), EntryLine(" BIGDOS"));
  EXPECT_EQ(GetEntryName(mi, 1), " BIGDOS");

  const std::string forty = "0123456789012345678901234567890123456789";
  SetEntryName(mi, 1, forty + "EXTRA");
  EXPECT_EQ(GetEntryName(mi, 1), forty);
  EXPECT_EQ(mi.Record(1)[45], ' ');
  EXPECT_EQ(mi.Record(1)[46], 0xBA);
  EXPECT_EQ(mi.Record(1)[47], 0x00);

  SetEntryName(mi, 1, "DOS 6.22");
  EXPECT_EQ(Record(mi, 1), EntryLine("DOS 6.22"));

  mi.Record(1)[0] = 0x11;  // SetEntryName leaves the frame bytes alone
  SetEntryName(mi, 1, "X");
  EXPECT_EQ(mi.Record(1)[0], 0x11);
}

TEST(CountPrimaryEntries, EndsAtANameThatBeginsWithTheFrameCharacter) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {6, 6, 6});
  SetEntryName(mi, 2, *Utf8ToCp437("═ODD"));
  EXPECT_EQ(CountPrimaryEntries(mi), 1);
}

TEST(CountPrimaryEntries, GivesTwelveWhenNoRecordIsTheBottomFrame) {
  TManagerImage mi;
  EXPECT_EQ(CountPrimaryEntries(mi), 12);
}

TEST(AppendPrimaryEntry, AddsBehindTheLastSlotAndMovesTheFrame) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {0x06});
  AppendPrimaryEntry(mb, mi, Entry(0xFF, 2048));
  EXPECT_EQ(mb.PrimarySlot(2), Entry(0xFF, 2048));
  EXPECT_EQ(Record(mi, 2), EntryLine(" DUMMY"));
  EXPECT_TRUE(MenuEndsBehind(mi, 2));
  EXPECT_EQ(CountPrimaryEntries(mi), 2);
}

TEST(AppendPrimaryEntry, FillsTheTwelfthSlot) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  AppendPrimaryEntry(mb, mi, Entry(0x04, 10));
  EXPECT_EQ(CountPrimaryEntries(mi), 12);
  EXPECT_EQ(Record(mi, 13), kBottomFrame);
  EXPECT_EQ(mi.Bytes[0x5E6], 0x00);
  const auto& t = ManagerTemplate().Bytes;
  EXPECT_TRUE(std::equal(t.begin() + 0x5E7, t.begin() + 0x616, mi.Bytes.begin() + 0x5E7));
}

// The slot comes from the caller, not from the records: a name that begins with the frame's
// character does not make the new entry overwrite the one behind it.
TEST(AppendPrimaryEntryAt, PutsTheEntryIntoTheGivenSlot) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {6, 6});
  SetEntryName(mi, 1, *Utf8ToCp437("═ODD"));
  ASSERT_EQ(CountPrimaryEntries(mi), 0);
  AppendPrimaryEntryAt(mb, mi, 3, Entry(0x04, 10));
  EXPECT_EQ(mb.PrimarySlot(3), Entry(0x04, 10));
  EXPECT_EQ(mb.PrimarySlot(2).SysType, 6);
  EXPECT_EQ(Record(mi, 3), EntryLine(" FAT 16"));
  EXPECT_TRUE(MenuEndsBehind(mi, 3));
}

TEST(RemovePrimaryEntry, RemovingSlot1OfThreeMovesEverythingUp) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {0x01, 0x04, 0x06});
  SetEntryName(mi, 2, "TWO");
  SetEntryName(mi, 3, "THREE");
  const TPartitionEntry two = mb.PrimarySlot(2), three = mb.PrimarySlot(3);
  RemovePrimaryEntry(mb, mi, 1);
  EXPECT_EQ(mb.PrimarySlot(1), two);
  EXPECT_EQ(mb.PrimarySlot(2), three);
  EXPECT_TRUE(SlotIsZero(mb, 3));
  EXPECT_EQ(Record(mi, 1), EntryLine("TWO"));
  EXPECT_EQ(Record(mi, 2), EntryLine("THREE"));
  EXPECT_TRUE(MenuEndsBehind(mi, 2));
  EXPECT_EQ(CountPrimaryEntries(mi), 2);
}

TEST(RemovePrimaryEntry, RemovingTheOnlyEntryLeavesTheTemplateMenu) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {0x06});
  RemovePrimaryEntry(mb, mi, 1);
  EXPECT_TRUE(SlotIsZero(mb, 1));
  EXPECT_TRUE(MenuEndsBehind(mi, 0));
  EXPECT_EQ(CountPrimaryEntries(mi), 0);
}

TEST(RemovePrimaryEntry, RemovingFromAFullTableNeverWritesRecord14) {
  TMasterBoot mb;
  TManagerImage mi;
  Installed(mb, mi, {1, 2, 4, 6, 7, 8, 0x16, 0x63, 0x64, 0x65, 0x75, 0x82});
  const std::string record14 = Record(mi, 14);
  RemovePrimaryEntry(mb, mi, 12);
  EXPECT_EQ(CountPrimaryEntries(mi), 11);
  EXPECT_TRUE(MenuEndsBehind(mi, 11));
  EXPECT_EQ(Record(mi, 14), record14);
  EXPECT_TRUE(SlotIsZero(mb, 12));
}

TEST(Options, AutobootIsPackedBcd) {
  TManagerImage mi;
  struct Case {
    int seconds;
    uint8_t byte;
  };
  for (const Case& c :
       {Case{99, 0x99}, Case{10, 0x10}, Case{1, 0x01}, Case{60, 0x60}, Case{5, 0x05}}) {
    SetAutobootTime(mi, c.seconds);
    EXPECT_EQ(mi.Bytes[0x283], c.byte);
    EXPECT_EQ(GetAutobootTime(mi), c.seconds);
  }
  EXPECT_EQ(DecodeBcd(0x45), 45);
  EXPECT_EQ(EncodeBcd(37), 0x37);
}

TEST(Options, DefaultEntryAndThrubootHaveTheirBytes) {
  TManagerImage mi;
  SetDefaultEntry(mi, 3);
  SetThruboot(mi, true);
  EXPECT_EQ(mi.Bytes[0x284], 3);
  EXPECT_EQ(mi.Bytes[0x285], 0x01);
  EXPECT_EQ(GetDefaultEntry(mi), 3);
  EXPECT_TRUE(GetThruboot(mi));
  SetThruboot(mi, false);
  EXPECT_EQ(mi.Bytes[0x285], 0x00);
  EXPECT_FALSE(GetThruboot(mi));
}

}  // namespace
}  // namespace veldor

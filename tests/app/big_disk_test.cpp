// A disk beyond CHS reach in the dialogs and the listing: sfdisk's layout on a 100 GiB disk
// (FAT32 at 1 MiB of 20 GiB, Linux of 30 GiB behind it, NTFS of 10 GiB, 40 GiB free), its
// CHS fields 1023/254/63 wherever they cannot name a sector.
#include <gtest/gtest.h>

#include "app/disk_listing.h"
#include "app/dummy_partitions.h"
#include "app/edit_partition.h"
#include "app/install_checks.h"
#include "app/install_compose.h"
#include "app/overview.h"
#include "app/range_checks.h"
#include "disk/type_names.h"
#include "tests/app/edit_partition_fixture.h"
#include "tests/app/overview_fixture.h"
#include "tests/support/change_images.h"

namespace veldor::testing {
namespace {

constexpr uint64_t kDiskSectors = 209715200;  // 100 GiB
constexpr TDriveGeometry kBig{1023, 254, 63, kDiskSectors};

struct TLayout {
  int64_t First;
  int64_t Count;
  uint8_t Type;
};
constexpr TLayout kFat32{2048, 41943040, 0x0C};
constexpr TLayout kLinux{41945088, 62914560, 0x83};
constexpr TLayout kNtfs{104859648, 20971520, 0x07};
constexpr int64_t kFreeFirst = 125831168;

TPartitionEntry Made(const TLayout& l) {
  TPartitionEntry e;
  e.SysType = l.Type;
  SetEntryRange(kBig, e, l.First, l.First + l.Count - 1);
  return e;
}

TPartitionEntry Packed(uint16_t c0, uint8_t h0, uint8_t s0, uint16_t c1, uint8_t h1, uint8_t s1) {
  TPartitionEntry e;
  const TPackedCylinder a = PackCylinder(c0, s0);
  const TPackedCylinder b = PackCylinder(c1, s1);
  e.StartHead = h0;
  e.StartCylinder = a.CylinderByte;
  e.StartSector = a.SectorByte;
  e.EndHead = h1;
  e.EndCylinder = b.CylinderByte;
  e.EndSector = b.SectorByte;
  return e;
}

bool SameChs(const TPartitionEntry& a, const TPartitionEntry& b) {
  return a.StartHead == b.StartHead && a.StartSector == b.StartSector &&
         a.StartCylinder == b.StartCylinder && a.EndHead == b.EndHead &&
         a.EndSector == b.EndSector && a.EndCylinder == b.EndCylinder;
}

// The entries as sfdisk wrote them: the same bytes as Made gives.
TEST(BigDisk, SfdiskEntriesAreWhatThisProgramWritesToo) {
  EXPECT_TRUE(SameChs(Made(kFat32), Packed(0, 32, 33, 1023, 254, 63)));
  EXPECT_TRUE(SameChs(Made(kLinux), Packed(1023, 254, 63, 1023, 254, 63)));
  EXPECT_TRUE(SameChs(Made(kNtfs), Packed(1023, 254, 63, 1023, 254, 63)));
}

// Not installed: the three partitions in boot-table slots 1, 3 and 4.
struct TPlainBigDisk : TOverviewFixture {
  TPlainBigDisk() : TOverviewFixture(false) {
    State.Geometry = kBig;
    testing::ChangeImages(State.Tables, [](TMasterBoot& mb, TManagerImage&) {
      mb.SetBootSlot(1, Made(kFat32));
      mb.SetBootSlot(3, Made(kNtfs));  // NTFS before Linux in the table
      mb.SetBootSlot(4, Made(kLinux));
    });
    ShowLines();
  }
};

TEST(BigDisk, OverviewNamesTheWholeDiskAndMapsItInDiskOrderToItsEnd) {
  TPlainBigDisk f;
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Dummy);
  EXPECT_EQ(overview.GeometryText(), "102400 MB with 13054 tracks, 255 sides, 63 sectors");
  const TLineList& lines = overview.AreaList.Lines;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], RightAligned10(992) + " KB free");
  EXPECT_EQ(lines[1], BootLines(f.State.Tables.Model())[0]);  // FAT32
  EXPECT_EQ(lines[2], BootLines(f.State.Tables.Model())[3]);  // Linux
  EXPECT_EQ(lines[3], BootLines(f.State.Tables.Model())[2]);  // NTFS
  EXPECT_EQ(lines[4], RightAligned10(40959) + " MB free");
  EXPECT_EQ(overview.Areas()[4].LastSector, int64_t{kDiskSectors} - 1);
  EXPECT_EQ(BootLines(f.State.Tables.Model())[3].substr(0, 13), "  31457280 KB");
}

TEST(BigDisk, DummyBeyondCylinder1023HasExactLinearFieldsAndSaturatedChs) {
  TPlainBigDisk f;
  // Slot 4 free for a dummy; Linux unlisted now.
  testing::ChangeImages(f.State.Tables,
                        [](TMasterBoot& mb, TManagerImage&) { mb.SetBootSlot(4, {}); });
  f.ShowLines();
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Dummy);
  ASSERT_EQ(overview.Areas().size(), 5u);
  ASSERT_TRUE(overview.Areas()[2].IsFree);  // where Linux was, up to NTFS
  overview.AreaList.Focused = 2;
  f.Prompts.MessageAnswers = {TAnswer::Ok};  // the tag's warning, as for every area
  overview.Tag();
  EXPECT_EQ(overview.Ok(), TDialogOutcome::Close);
  const TPartitionEntry& dummy = f.State.Tables.BootSlot(4);
  EXPECT_EQ(dummy.SysType, kTypeDummy);
  EXPECT_EQ(dummy.FirstSector, uint32_t(kLinux.First));
  EXPECT_EQ(dummy.SectorCount, uint32_t(kLinux.Count));
  EXPECT_TRUE(SameChs(dummy, Packed(1023, 254, 63, 1023, 254, 63)));
}

TEST(BigDisk, AddPlacesAPartitionInTheFreeSpaceBeyondCylinder1023) {
  TOverviewFixture f;
  f.State.Geometry = kBig;
  testing::ChangeImages(f.State.Tables, [](TMasterBoot& mb, TManagerImage& mi) {
    AppendPrimaryEntry(mb, mi, Made(kFat32));
  });
  f.ShowLines();
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Add);
  ASSERT_EQ(overview.Areas().size(), 3u);
  overview.AreaList.Focused = 2;
  f.Prompts.InputAnswers = {"10240 MB"};
  overview.Add();
  // The size the dialog proposes is the whole free area behind FAT32: 80 GiB less 1 MiB.
  EXPECT_EQ(f.Prompts.Proposals(), (std::vector<std::string>{"81919 MB"}));
  EXPECT_EQ(overview.Ok(), TDialogOutcome::Close);
  ASSERT_EQ(f.State.Tables.PrimaryCount(), 2);
  const TPartitionEntry& made = f.State.Tables.PrimaryRow(2).Entry;
  EXPECT_EQ(made.FirstSector, uint32_t(kLinux.First));
  EXPECT_EQ(made.SectorCount, uint32_t{20971520});
  EXPECT_TRUE(SameChs(made, Packed(1023, 254, 63, 1023, 254, 63)));
  EXPECT_EQ(EntryFirstSector(kBig, made), kLinux.First);
  EXPECT_EQ(EntryLastSector(kBig, made), kLinux.First + 20971520 - 1);
}

TEST(BigDisk, EditShowsTheTrueEndsAndTakesCylindersUpToTheDisksLast) {
  TInstalledDisk disk(kBig);
  disk.AddPrimary(Made(kLinux), "Linux");
  TScriptedPrompts prompts{TUnscripted::Agree};
  TEditPartitionBehaviour edit(disk.State, prompts, 1);
  // 41945088 = 2610 * 16065 + 245 * 63 + 3; 104859647 = 6527 * 16065 + 53 * 63 + 53.
  EXPECT_EQ(AddressTexts(edit.EditData), (TAddressTexts{"2610", "245", "4", "6527", "53", "54"}));
  // 100 GiB is 13054 whole cylinders and 2690 sectors (42 heads and 44 sectors) of one more.
  EXPECT_EQ(edit.CylinderBoundText(), "<13055");

  struct TCase {
    const char* Cylinder;
    const char* Head;
    const char* Sector;
    bool Ok;
  };
  for (const TCase& c : {TCase{"13054", "42", "44", true}, TCase{"13054", "42", "45", false},
                         TCase{"13055", "0", "1", false}, TCase{"13053", "254", "63", true}}) {
    SCOPED_TRACE(std::string(c.Cylinder) + "/" + c.Head + "/" + c.Sector);
    prompts.Messages.clear();
    const auto chs = CheckChsFields(kBig, prompts, c.Cylinder, c.Head, c.Sector);
    EXPECT_EQ(chs.has_value(), c.Ok);
    EXPECT_EQ(prompts.Messages.empty(), c.Ok);
  }

  prompts.Messages.clear();
  prompts.InputAnswers = {"83h"};  // Linux is no listed type: Ok asks for its code
  edit.EditData.LastTrackText = "7000";
  edit.EditData.LastHeadText = "254";
  edit.EditData.LastSectorText = "63";
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  const TPartitionEntry& e = disk.State.Tables.PrimaryRow(1).Entry;
  EXPECT_EQ(e.FirstSector, uint32_t(kLinux.First));
  EXPECT_EQ(e.SectorCount, uint32_t{7001 * 16065 - 41945088});
  EXPECT_TRUE(SameChs(e, Packed(1023, 254, 63, 1023, 254, 63)));
  EXPECT_EQ(EntryLastSector(kBig, e), 7001 * 16065 - 1);
}

TEST(BigDisk, RangeChecksSeeTheEntriesWhereTheyLie) {
  TInstalledDisk disk(kBig);
  disk.AddPrimary(Made(kLinux), "Linux");
  disk.AddPrimary(Made(kNtfs), "NTFS");
  TScriptedPrompts prompts{TUnscripted::Agree};
  // Inside NTFS (cylinders 6527-7832), which the CHS fields alone put at one sector of 1023.
  CheckPartitionRange(disk.State, prompts, 1, TChs{7000, 0, 1}, TChs{7100, 0, 1});
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Text, "Range mismatch with partition NTFS");
  prompts.Messages.clear();
  CheckPartitionRange(disk.State, prompts, 1, TChs{8000, 0, 1}, TChs{9000, 0, 1});
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Text, kPartitionOkMessage);
}

TEST(BigDisk, JsonGivesStartAndEndFromTheLinearFieldsBeyondChsReach) {
  TPlainBigDisk f;
  const TDiskFacts facts{"big.img", kDiskSectors, false, TGeometrySource::Entries, ""};
  const std::string json = ListingJson(facts, f.State);
  for (const char* range : {"\"start\": 2048,\n      \"end\": 41945087,",
                            "\"start\": 41945088,\n      \"end\": 104859647,",
                            "\"start\": 104859648,\n      \"end\": 125831167,"})
    EXPECT_NE(json.find(range), std::string::npos) << range << json;
  EXPECT_NE(json.find("\"cylinders\": 13054"), std::string::npos) << json;
  const std::string text = ListingText(facts, f.State);
  EXPECT_NE(text.find("Geometry:      13054 cylinders, 255 heads, 63 sectors per track"),
            std::string::npos)
      << text;
}

TEST(BigDisk, InstallTakesEntriesBeyondCylinder1023WithTheirLinearFieldsExact) {
  TMasterBoot current;
  current.SetBootSlot(1, Made(kFat32));
  current.SetBootSlot(2, Made(kLinux));
  current.SetBootSlot(3, Made(kNtfs));
  current.Bytes[510] = 0x55;
  current.Bytes[511] = 0xAA;
  EXPECT_EQ(InstallRefusal(kBig, current), "");
  TMasterBoot fresh;
  ASSERT_TRUE(ComposeInstallMasterBoot(current, {2, 3}, fresh));
  for (const auto& [slot, layout] : {std::pair{1, kLinux}, std::pair{2, kNtfs}}) {
    const TPartitionEntry e = fresh.PrimarySlot(slot);
    EXPECT_EQ(e.FirstSector, uint32_t(layout.First)) << slot;
    EXPECT_EQ(e.SectorCount, uint32_t(layout.Count)) << slot;
    EXPECT_TRUE(SameChs(e, Made(layout))) << slot;
    EXPECT_EQ(EntryFirstSector(kBig, e), layout.First) << slot;
  }
}

TEST(BigDisk, A2TiBPartitionShowsItsSizeUnsigned) {
  const TDriveGeometry huge{1023, 254, 63, uint64_t{1} << 32};
  TOverviewFixture f(false);
  f.State.Geometry = huge;
  TPartitionEntry e;
  e.SysType = kTypeExtended;
  SetEntryRange(huge, e, 2048, (int64_t{1} << 32) - 1);
  testing::ChangeImages(f.State.Tables,
                        [&e](TMasterBoot& mb, TManagerImage&) { mb.SetBootSlot(1, e); });
  f.ShowLines();
  EXPECT_EQ(BootLines(f.State.Tables.Model())[0].substr(0, 13), "2147482624 KB");
  TOverviewBehaviour overview(f.State, f.Prompts, TPartitionMode::Dummy);
  EXPECT_EQ(overview.GeometryText(), "2097152 MB with 267349 tracks, 255 sides, 63 sectors");
  EXPECT_EQ(overview.AreaList.Lines.size(), 2u);  // the free start and the partition
}

TEST(BigDisk, EditShowsSixDigitCylindersOfA2TiBDisk) {
  const TDriveGeometry huge{1023, 254, 63, uint64_t{1} << 32};
  TInstalledDisk disk(huge);
  TPartitionEntry e;
  e.SysType = 0x07;
  SetEntryRange(huge, e, 3000000000, (int64_t{1} << 32) - 1);
  disk.AddPrimary(e, "DATA");
  TScriptedPrompts prompts{TUnscripted::Agree};
  TEditPartitionBehaviour edit(disk.State, prompts, 1);
  // 3000000000 = 186741 * 16065 + 92 * 63 + 39; the disk's last sector 267349/89/4.
  EXPECT_EQ(AddressTexts(edit.EditData),
            (TAddressTexts{"186741", "92", "40", "267349", "89", "4"}));
  EXPECT_LE(static_cast<int>(edit.EditData.FirstTrackText.size()), kTrackTextLimit);
  EXPECT_EQ(edit.CylinderBoundText(), "<267350");
  // Ok with the addresses unchanged writes the same entry back.
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(disk.State.Tables.PrimaryRow(1).Entry, e);
  EXPECT_TRUE(prompts.Messages.empty());
}

}  // namespace
}  // namespace veldor::testing

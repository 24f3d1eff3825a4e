// Before it boots an entry the boot manager compares sector 1's primary table with the copy in
// the pairing record that the management program wrote with the lines: a sector 1 from another
// write (one stopped between the two) would let a line start another partition than the one it
// names, so nothing is booted then. Without a record of this release there is nothing to compare.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/boot/boot_disk.h"
#include "tests/boot/manager_screen.h"
#include "tests/boot/test_bios.h"

namespace veldor::boot_test {
namespace {

using Stop = TestBios::Stop;

constexpr TBiosDiskGeometry kGeometry{320, 2, 20};

enum class TRecord { None, SameTable, OtherTable, RemovalOtherTable, PreviousReleaseOtherTable };

struct TCase {
  const char* Name;
  TRecord Record;
  bool Boots;
};

class PairingCheckTest : public ::testing::TestWithParam<TCase> {};

TEST_P(PairingCheckTest, BootsOnlyWithTheRecordedPrimaryTable) {
  const TCase& c = GetParam();
  TSector mbr = LoaderTemplate();
  TManagerBytes manager = ManagerTemplate();
  const TEntryBytes first = MakeEntry(0x80, {10, 0, 1});
  const TEntryBytes second = MakeEntry(0x80, {20, 1, 1});
  PutPrimarySlot(mbr, 1, first);
  PutPrimarySlot(mbr, 2, second);
  ListEntries(manager, {"Linux", "DOS"});

  // The record's header and its copy of the primary table.
  TSector recorded = mbr;
  if (c.Record != TRecord::SameTable) PutPrimarySlot(recorded, 1, second);  // the table before
  uint8_t* r = manager.data() + mgr_offset::kPairingRecord;
  if (c.Record != TRecord::None) {
    std::memcpy(r, "T0PAIR", 6);
    r[6] = c.Record == TRecord::PreviousReleaseOtherTable ? 1 : 2;
    r[7] = c.Record == TRecord::RemovalOtherTable           ? 2
           : c.Record == TRecord::PreviousReleaseOtherTable ? 0
                                                            : 1;
    std::memcpy(r + kPairingPrimaryTable, recorded.data() + mbr_offset::kPrimaryTable, 192);
  }

  std::vector<uint8_t> disk = BlankDisk(kGeometry);
  PutTrackZero(disk, mbr, manager);
  PutSector(disk, kGeometry, {10, 0, 1}, MakeBootSector(0x41));
  PutSector(disk, kGeometry, {20, 1, 1}, MakeBootSector(0x42));
  TestBios bios;
  bios.AttachDisk(0x80, kGeometry, disk);
  ASSERT_EQ(bios.PowerOn(), Stop::kWaitingForTime) << bios.FaultText();
  bios.PushKey(bios_key::kEnter);
  const Stop stop = bios.Continue();
  if (c.Boots) {
    ASSERT_EQ(stop, Stop::kBootSector) << bios.FaultText();
    EXPECT_EQ(bios.ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(0x41)));
    return;
  }
  ASSERT_EQ(stop, Stop::kWaitingForKey);
  ExpectErrorScreen(bios, kDiskProblem);
  EXPECT_EQ(bios.CountDiskCalls(0x02, 0x80), 1) << "only the loader's read: no boot sector";
  EXPECT_EQ(bios.CountDiskCalls(0x03, 0x80), 0) << "nothing recorded";
  // After a key the menu is back.
  ASSERT_EQ(bios.Continue(), Stop::kWaitingForKey);
  bios.PushKey(bios_key::kEscape);
  ASSERT_EQ(bios.Continue(), Stop::kWaitingForTime);
  EXPECT_EQ(bios.Text(5, 21, 5), "Linux");
}

INSTANTIATE_TEST_SUITE_P(
    Records, PairingCheckTest,
    ::testing::Values(TCase{"NoRecord", TRecord::None, true},
                      TCase{"RecordOfThisTable", TRecord::SameTable, true},
                      TCase{"RecordOfAnotherTable", TRecord::OtherTable, false},
                      TCase{"DeinstallUnderWay", TRecord::RemovalOtherTable, true},
                      TCase{"PreviousReleasesRecord", TRecord::PreviousReleaseOtherTable, true}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace veldor::boot_test

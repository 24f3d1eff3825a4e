// The master-boot-record loader, run from the BIOS's jump to 0000:7C00.
#include <gtest/gtest.h>

#include <string>

#include "tests/boot/boot_disk.h"
#include "tests/boot/test_bios.h"

namespace veldor::boot_test {
namespace {

using Stop = TestBios::Stop;

const std::string kLine1 = "Boot-Manager kann nicht geladen werden!";
const std::string kLine2 = "Boote nach Tastendruck letzte Auswahl!";

class BootLoaderTest : public ::testing::Test {
 protected:
  BootLoaderTest() {
    PutBootSlot(mbr_, 1, MakeEntry(0x00, {10, 0, 1}, 0x05));
    // Cylinder 300 needs bits 8-9 in CL.
    last_ = MakeEntry(0x80, {300, 1, 9});
    PutBootSlot(mbr_, 2, last_);
  }

  Stop PowerOn() {
    disk_ = BlankDisk(geometry_);
    PutTrackZero(disk_, mbr_, manager_);
    // Sectors 6 to 17 come along in the same read and are ignored.
    for (int s = 6; s <= 17; ++s)
      PutSector(disk_, geometry_, {0, 0, s}, MakeBootSector(uint8_t(s)));
    PutSector(disk_, geometry_, {300, 1, 9}, last_boot_);
    bios_.AttachDisk(0x80, geometry_, disk_);
    bios_.StopAtManager(true);
    bios_.WriteScreen(0, 0, "BIOS banner");
    bios_.SetCursor(2, 10);
    return bios_.PowerOn();
  }

  void ExpectSegmentsAndStack(const TestBios::TRegisters& r) {
    EXPECT_EQ(r.Cs, 0);
    EXPECT_EQ(r.Ds, 0);
    EXPECT_EQ(r.Es, 0);
    EXPECT_EQ(r.Ss, 0);
    EXPECT_EQ(r.Sp, 0x7C00);
  }

  void ExpectManagerRead(const TestBios::TDiskCall& call) {
    EXPECT_EQ(call.Function, 0x02);
    EXPECT_EQ(call.Count, 16);
    EXPECT_EQ(call.Cx, 0x0002);
    EXPECT_EQ(call.Dx, 0x0080);
    EXPECT_EQ(call.Es, 0);
    EXPECT_EQ(call.Bx, 0x0800);
  }

  void ExpectDiskUnchanged() { EXPECT_TRUE(bios_.Disk(0x80) == disk_) << "the loader wrote"; }

  TBiosDiskGeometry geometry_{320, 2, 20};
  TSector mbr_ = LoaderTemplate();
  TManagerBytes manager_ = ManagerTemplate();
  TEntryBytes last_{};
  TSector last_boot_ = MakeBootSector(0x22);
  std::vector<uint8_t> disk_;
  TestBios bios_;
};

TEST_F(BootLoaderTest, StartsTheInstalledManager) {
  ASSERT_EQ(PowerOn(), Stop::kManager) << bios_.FaultText();
  TestBios::TRegisters r = bios_.Registers();
  EXPECT_EQ(r.Ip, 0x0800);
  ExpectSegmentsAndStack(r);
  ASSERT_EQ(bios_.DiskCalls().size(), 1u);
  ExpectManagerRead(bios_.DiskCalls()[0]);
  EXPECT_EQ(bios_.ReadMemory(kManager, 16 * 512),
            std::vector<uint8_t>(disk_.begin() + 512, disk_.begin() + 17 * 512));
  EXPECT_EQ(bios_.ReadMemory(kMbrCopy, 512), ToVector(mbr_)) << "copy of sector 1 at 0600h";
  // Nothing printed: the screen is as the BIOS left it.
  EXPECT_EQ(bios_.Calls().size(), 1u);
  EXPECT_EQ(bios_.Text(0, 0, 11), "BIOS banner");
  EXPECT_EQ(bios_.CursorRow(), 2);
  EXPECT_EQ(bios_.CursorColumn(), 10);
  ExpectDiskUnchanged();
}

TEST_F(BootLoaderTest, RetriesTheManagerReadFiveTimes) {
  for (int failures = 1; failures <= 5; ++failures) {
    SCOPED_TRACE(failures);
    TestBios bios;
    disk_ = BlankDisk(geometry_);
    PutTrackZero(disk_, mbr_, manager_);
    bios.AttachDisk(0x80, geometry_, disk_);
    bios.StopAtManager(true);
    bios.FailTransfers(0x80, 0x02, failures);
    Stop stop = bios.PowerOn();
    EXPECT_EQ(stop, failures < 5 ? Stop::kManager : Stop::kWaitingForKey);
    int reads = failures < 5 ? failures + 1 : 5;
    EXPECT_EQ(bios.CountDiskCalls(0x02, 0x80), reads);
    EXPECT_EQ(bios.CountDiskCalls(0x00, 0x80), failures);
    for (const TestBios::TDiskCall& call : bios.DiskCalls()) {
      if (call.Function == 0x02) ExpectManagerRead(call);
    }
    if (failures == 5) {
      EXPECT_EQ(bios.Text(0, 0, int(kLine1.size())), kLine1);
    }
  }
}

TEST_F(BootLoaderTest, PrintsItsMessageWhenTheManagerIsNotInstalled) {
  // Sectors 2 to 5 fail the installed test unless they begin with B8h 03h.
  const std::vector<std::vector<uint8_t>> starts = {
      {0x00, 0x00}, {0xB8, 0x00}, {0x00, 0x03}, {0x03, 0xB8}};
  for (const std::vector<uint8_t>& start : starts) {
    SCOPED_TRACE(int(start[0]) * 256 + start[1]);
    TestBios bios;
    TManagerBytes manager = ManagerTemplate();
    manager[0] = start[0];
    manager[1] = start[1];
    disk_ = BlankDisk(geometry_);
    PutTrackZero(disk_, mbr_, manager);
    bios.AttachDisk(0x80, geometry_, disk_);
    bios.StopAtManager(true);
    bios.WriteScreen(2, 0, std::string(80, '#'));
    bios.SetCursor(2, 10);
    ASSERT_EQ(bios.PowerOn(), Stop::kWaitingForKey) << bios.FaultText();
    // At the cursor, as two lines, the cursor left behind "Auswahl!".
    EXPECT_EQ(bios.Row(2),
              std::string(10, '#') + kLine1 + std::string(80 - 10 - kLine1.size(), '#'));
    EXPECT_EQ(bios.Row(3), kLine2 + std::string(80 - kLine2.size(), ' '));
    EXPECT_EQ(bios.CursorRow(), 3);
    EXPECT_EQ(bios.CursorColumn(), int(kLine2.size()));
    EXPECT_EQ(bios.ModeSets(), 0);
    int teletype = 0;
    for (const TestBios::TCall& call : bios.Calls()) {
      if (call.Vector != 0x10) continue;
      EXPECT_EQ(call.Ax >> 8, 0x0E);
      EXPECT_EQ(call.Bx, 0x0007);
      ++teletype;
    }
    EXPECT_EQ(teletype, int(kLine1.size() + 2 + kLine2.size()));
    EXPECT_EQ(bios.DiskCalls().size(), 1u);
  }
}

TEST_F(BootLoaderTest, BootsTheLastSelectionAfterAKey) {
  manager_[0] = 0;
  ASSERT_EQ(PowerOn(), Stop::kWaitingForKey);
  EXPECT_EQ(bios_.DiskCalls().size(), 1u) << "nothing read before the key";
  bios_.PushKey(bios_key::kEscape);  // any key
  ASSERT_EQ(bios_.Continue(), Stop::kBootSector) << bios_.FaultText();
  TestBios::TRegisters r = bios_.Registers();
  EXPECT_EQ(r.Ip, 0x7C00);
  ExpectSegmentsAndStack(r);
  EXPECT_EQ(r.Dl(), 0x80);
  EXPECT_EQ(r.Si, kLastSelection);
  ASSERT_EQ(bios_.DiskCalls().size(), 2u);
  const TestBios::TDiskCall& read = bios_.DiskCalls()[1];
  EXPECT_EQ(read.Function, 0x02);
  EXPECT_EQ(read.Count, 1);
  EXPECT_EQ(read.Dx, EntryDx(last_));
  EXPECT_EQ(read.Cx, EntryCx(last_));
  EXPECT_EQ(read.Cx, 0x2C49) << "cylinder 300, sector 9";
  EXPECT_EQ(read.Es, 0);
  EXPECT_EQ(read.Bx, 0x7C00);
  EXPECT_EQ(bios_.ReadMemory(kBootBuffer, 512), ToVector(last_boot_));
  EXPECT_EQ(bios_.ReadMemory(kLastSelection, 16), ToVector(last_));
  EXPECT_EQ(bios_.ModeSets(), 0);
  ExpectDiskUnchanged();
}

TEST_F(BootLoaderTest, BootsTheLastSelectionFromItsOwnDrive) {
  // Byte 0 of boot-table slot 2 names the drive, even when it is not 80h.
  manager_[0] = 0;
  last_ = MakeEntry(0x81, {2, 1, 4});
  PutBootSlot(mbr_, 2, last_);
  TBiosDiskGeometry second{10, 2, 20};
  std::vector<uint8_t> other = BlankDisk(second);
  PutSector(other, second, {2, 1, 4}, MakeBootSector(0x81));
  bios_.AttachDisk(0x81, second, other);
  bios_.FailTransfers(0x81, 0x02, 2);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForKey);
  bios_.PushKey(bios_key::kSpace);
  ASSERT_EQ(bios_.Continue(), Stop::kBootSector);
  EXPECT_EQ(bios_.Registers().Dl(), 0x81);
  EXPECT_EQ(bios_.Registers().Si, kLastSelection);
  EXPECT_EQ(bios_.CountDiskCalls(0x02, 0x81), 3);
  EXPECT_EQ(bios_.CountDiskCalls(0x00, 0x81), 2) << "each reset on the failed drive";
  EXPECT_EQ(bios_.CountDiskCalls(0x00, 0x80), 0);
  EXPECT_EQ(bios_.ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(0x81)));
}

TEST_F(BootLoaderTest, RetriesTheFallbackReadAndGivesUpWithInt18) {
  for (int failures = 1; failures <= 5; ++failures) {
    SCOPED_TRACE(failures);
    TestBios bios;
    manager_[0] = 0;
    disk_ = BlankDisk(geometry_);
    PutTrackZero(disk_, mbr_, manager_);
    PutSector(disk_, geometry_, {300, 1, 9}, last_boot_);
    bios.AttachDisk(0x80, geometry_, disk_);
    ASSERT_EQ(bios.PowerOn(), Stop::kWaitingForKey);
    bios.FailTransfers(0x80, 0x02, failures);
    bios.PushKey(bios_key::kEnter);
    Stop stop = bios.Continue();
    EXPECT_EQ(stop, failures < 5 ? Stop::kBootSector : Stop::kBootFailed);
    EXPECT_EQ(bios.CountDiskCalls(0x02, 0x80), 1 + (failures < 5 ? failures + 1 : 5));
    EXPECT_EQ(bios.CountDiskCalls(0x00, 0x80), failures);
    for (size_t i = 1; i < bios.DiskCalls().size(); ++i) {
      const TestBios::TDiskCall& call = bios.DiskCalls()[i];
      EXPECT_EQ(call.Dx & 0xFF, 0x80) << "every attempt and reset on the slot's drive";
      if (call.Function == 0x02) {
        EXPECT_EQ(call.Dx, EntryDx(last_));
        EXPECT_EQ(call.Cx, EntryCx(last_));
      }
    }
    if (failures < 5) {
      EXPECT_EQ(bios.ReadMemory(kBootBuffer, 512), ToVector(last_boot_));
    }
    EXPECT_EQ(bios.CountDiskCalls(0x03, 0x80), 0);
  }
}

}  // namespace
}  // namespace veldor::boot_test

#include "disk/sector_disk.h"
#include "app/disk_texts.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/fault_disk.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

class RegistersDisk final : public TSectorDisk {
 public:
  TDriveParameters Parameters;
  TDriveParameters GetDriveParameters(uint8_t) override { return Parameters; }
  uint8_t ReadAttempt(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, std::span<uint8_t>) override {
    return 0;
  }
  uint8_t WriteAttempt(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                       std::span<const uint8_t>) override {
    return 0;
  }
};

TEST(ReadDriveGeometry, DecodesTheFunction08Registers) {
  RegistersDisk disk;
  disk.Parameters = {0, 0xFF, 0xFF, 15};
  EXPECT_EQ(ReadDriveGeometry(disk, 0x80), (TDriveGeometry{1023, 15, 63}));
  disk.Parameters = {0, 0x4F, 0x3F, 0xFE};
  EXPECT_EQ(ReadDriveGeometry(disk, 0x80), (TDriveGeometry{79, 254, 63}));
  disk.Parameters = {0, 0x12, 0x81, 1};  // cylinder bits 8-9 from CL
  EXPECT_EQ(ReadDriveGeometry(disk, 0x80), (TDriveGeometry{0x212, 1, 1}));
}

TEST(Transfers, AFirstAttemptThatSucceedsIsTheOnlyOne) {
  TFaultDisk disk({9, 1, 8}, 160);
  std::array<uint8_t, 512> buffer{};
  EXPECT_EQ(ReadSectors(disk, 0x80, 0, 0, 1, 1, buffer), 0);
  EXPECT_EQ(WriteSectors(disk, 0x80, 0, 0, 1, 1, buffer), 0);
  EXPECT_EQ(disk.CountAttempts(TFaultDisk::TOp::Read), 1);
  EXPECT_EQ(disk.CountAttempts(TFaultDisk::TOp::Write), 1);
}

TEST(Transfers, ATransferThatAlwaysFailsIsTriedFiveTimesAndGivesTheLastStatus) {
  TFaultDisk disk({9, 1, 8}, 160);
  disk.SetFailRule(
      [](const TFaultDisk::TAttempt&, int n) -> uint8_t { return n < 5 ? 0x20 : 0x80; });
  std::array<uint8_t, 512> buffer{};
  EXPECT_EQ(ReadSectors(disk, 0x80, 0, 0, 1, 1, buffer), 0x80);
  EXPECT_EQ(disk.CountAttempts(TFaultDisk::TOp::Read), 5);
  disk.ClearAttempts();
  disk.SetFailRule([](const TFaultDisk::TAttempt&, int) -> uint8_t { return 0x03; });
  EXPECT_EQ(WriteSectors(disk, 0x80, 0, 0, 1, 1, buffer), 0x03);
  EXPECT_EQ(disk.CountAttempts(TFaultDisk::TOp::Write), 5);
}

TEST(Transfers, StopAtTheFirstSuccessAndPassTheRegistersEachTime) {
  TFaultDisk disk({9, 1, 8}, 160);
  disk.SetFailRule([](const TFaultDisk::TAttempt&, int n) -> uint8_t { return n <= 2 ? 0x20 : 0; });
  disk.Sector(static_cast<uint64_t>(AbsoluteSector(disk.Geometry(), 2, 1, 3)))[0] = 0x5A;
  std::array<uint8_t, 512> buffer{};
  EXPECT_EQ(ReadSectors(disk, 0x80, 1, 2, 3, 1, buffer), 0);
  EXPECT_EQ(buffer[0], 0x5A);
  ASSERT_EQ(disk.Attempts().size(), 3u);
  for (const auto& a : disk.Attempts()) {
    EXPECT_EQ(a.Drive, 0x80);
    EXPECT_EQ(a.Head, 1);
    EXPECT_EQ(a.CylinderByte, 2);
    EXPECT_EQ(a.SectorByte, 3);
    EXPECT_EQ(a.Count, 1);
  }
}

TEST(DiskStatusText, NamesTheCode) {
  EXPECT_EQ(DiskStatusText(0x04), "04h (sector not found)");
  EXPECT_EQ(DiskStatusText(0x03), "03h (write-protected)");
  EXPECT_EQ(DiskStatusText(0xAA), "AAh (error)");
}

}  // namespace
}  // namespace veldor

namespace veldor {
namespace {

TEST(FaultDisk, FailsTheChosenTransferAndGroupsAttemptsIntoTransfers) {
  TFaultDisk disk({9, 1, 8}, 160);
  std::array<uint8_t, 512> buffer{};
  disk.FailTransfer(1, 2);  // the second transfer succeeds on its third attempt
  EXPECT_EQ(ReadSectors(disk, 0x80, 0, 0, 1, 1, buffer), 0);
  EXPECT_EQ(WriteSectors(disk, 0x80, 0, 0, 1, 1, buffer), 0);
  EXPECT_EQ(WriteSectors(disk, 0x80, 0, 0, 2, 1, buffer), 0);
  disk.FailTransfer(3, 5, 0x03);
  EXPECT_EQ(WriteSectors(disk, 0x80, 0, 0, 2, 1, buffer), 0x03);
  EXPECT_EQ(WriteSectors(disk, 0x80, 0, 0, 2, 1, buffer), 0);  // the same address once more
  const auto t = disk.Transfers();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].Attempts, 1);
  EXPECT_EQ(t[1].Attempts, 3);
  EXPECT_EQ(t[1].Status, 0);
  EXPECT_EQ(t[2].FirstAbsolute, 1u);
  EXPECT_EQ(t[3].Attempts, 5);
  EXPECT_EQ(t[3].Status, 0x03);
  EXPECT_EQ(t[4].Attempts, 1);
  disk.ClearAttempts();
  EXPECT_TRUE(disk.Transfers().empty());
}

}  // namespace
}  // namespace veldor

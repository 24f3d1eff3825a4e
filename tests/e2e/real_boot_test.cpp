// A real boot in QEMU: a disk with two FAT partitions made by the usual Linux tools, the boot
// manager installed on it by the project's own track-0 code, then booted by SeaBIOS. The menu
// comes up, Down and Enter boot the second partition, whose own boot sector (the one mkfs.fat
// writes) prints its message, and sector 1 holds that entry in boot-table slot 2 afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/disk_texts.h"
#include "disk/image_disk.h"
#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/boot_screen.h"
#include "tests/e2e/support/direct_install.h"
#include "tests/e2e/support/fat_disk.h"
#include "tests/e2e/support/required_tools.h"
#include "tests/support/file_bytes.h"
#include "tests/support/track_zero_write.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/pairing_record.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

using namespace std::chrono_literals;

// 16 heads and 63 sectors, as an IDE disk without translation; small enough to make quickly.
constexpr TQemuGeometry kGeometry{20, 16, 63};
constexpr int kSectorsPerCylinder = 16 * 63;
// The first partition on cylinders 1-9, the second on 10-19, both on cylinder boundaries.
constexpr int kFirstStart = 1 * kSectorsPerCylinder;
constexpr int kFirstSize = 9 * kSectorsPerCylinder;
constexpr int kSecondStart = 10 * kSectorsPerCylinder;
constexpr int kSecondSize = 10 * kSectorsPerCylinder;

// The menu of two entries with the marker on `selection`.
bool MenuShows(const TScreen& s, const TManagerImage& manager, int selection) {
  auto at = [&](int row, int column, size_t n) { return s[size_t(row)].substr(size_t(column), n); };
  std::string top = "\xC9" + std::string(45, '\xCD') + "\xBB";
  std::string bottom = "\xC8" + std::string(45, '\xCD') + "\xBC";
  if (at(0, 16, 47) != top || at(7, 16, 47) != bottom) return false;
  for (int k = 1; k <= 2; ++k) {
    std::string name = GetEntryName(manager, k);
    if (at(4 + k, 21, name.size()) != name) return false;
    std::string marker = (k - 1 == selection) ? "\xF0>" : "  ";
    if (at(4 + k, 18, 2) != marker) return false;
  }
  return true;
}

class RealBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindRequiredTools({"qemu-system-i386", "fdisk", "mkfs.fat"}, tools_);
    image_ = work_.File("disk.img");
  }

  // Two FAT 12 partitions whose CHS fields agree with the geometry QEMU is given.
  void MakeDisk() {
    std::filesystem::resize_file((std::ofstream(image_, std::ios::binary), image_),
                                 uintmax_t(kGeometry.Cylinders) * kSectorsPerCylinder * 512);
    ASSERT_NO_FATAL_FAILURE(MakeFatPartitions(
        tools_[1], tools_[2], image_, kGeometry.Heads, kGeometry.Sectors,
        {{kFirstStart, kFirstSize, "E2EONE"}, {kSecondStart, kSecondSize, "E2ETWO"}}));
    // The entries as fdisk wrote them: start and end on the cylinders chosen above.
    std::vector<uint8_t> table = testing::ReadFileAt(image_, 0x1BE, 32);
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 1, table.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x01, 0x01, 0x01, 0x0F, 0x3F, 0x09}));
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 17, table.begin() + 24),
              (std::vector<uint8_t>{0x00, 0x01, 0x0A, 0x01, 0x0F, 0x3F, 0x13}));
  }

  // The install: a fresh sector 1 from the template with the disk's boot table, both partitions
  // moved into the primary table, used entries marked, a fresh boot manager, both written.
  void InstallBootManager() {
    InstallTwoEntryMenu(image_,
                        TGeometryCounts{uint32_t(kGeometry.Cylinders), uint32_t(kGeometry.Heads),
                                        uint32_t(kGeometry.Sectors)},
                        master_boot_, manager_);
    if (HasFatalFailure()) return;
    // Sectors 2 to 5 as written, with the record that ties them to sector 1.
    StampPairingRecord(master_boot_, manager_);
  }

  TTestDir work_;
  std::vector<std::string> tools_;
  std::string image_;
  TMasterBoot master_boot_;
  TManagerImage manager_;
};

TEST_F(RealBootTest, DownAndEnterBootTheSecondPartitionAndRecordIt) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(InstallBootManager());
  std::vector<uint8_t> second_boot_sector = testing::ReadFileAt(image_, kSecondStart * 512u, 512);
  ASSERT_EQ(second_boot_sector[510], 0x55);
  ASSERT_EQ(second_boot_sector[511], 0xAA);

  QemuMachine machine(tools_[0], image_, kGeometry, work_);
  std::string error;
  ASSERT_TRUE(machine.Connect(20s, error)) << error;

  ASSERT_TRUE(
      machine.WaitForScreen([&](const TScreen& s) { return MenuShows(s, manager_, 0); }, 30s))
      << "no menu:\n"
      << machine.ScreenText();
  machine.SendKey("down");
  ASSERT_TRUE(
      machine.WaitForScreen([&](const TScreen& s) { return MenuShows(s, manager_, 1); }, 10s))
      << "the marker did not move:\n"
      << machine.ScreenText();
  machine.SendKey("ret");
  ASSERT_TRUE(
      machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kFatBootMessage); }, 30s))
      << "the partition's boot code did not run:\n"
      << machine.ScreenText();
  // The code that printed it is the second partition's boot sector.
  EXPECT_EQ(machine.ReadMemory(0x7C00, 512), second_boot_sector);
  machine.Quit();

  std::vector<uint8_t> sector1 = testing::ReadFileAt(image_, 0, 512);
  EXPECT_EQ(sector1, AfterBooting(master_boot_, 2));
  EXPECT_EQ(sector1[0x1CE], 0x80);
  EXPECT_EQ(testing::ReadFileAt(image_, 512, 2048),
            std::vector<uint8_t>(manager_.Bytes.begin(), manager_.Bytes.end()))
      << "the boot manager never writes its own sectors";
}

}  // namespace
}  // namespace veldor::e2e

// A real boot in QEMU of a partition beyond cylinder 1023: a sparse 10 GiB disk that SeaBIOS
// sees with 255 heads and 63 sectors, partitioned by sfdisk with a FAT partition at 1 MiB and
// one at 9 GiB, whose CHS fields sfdisk fills with 1023/254/63. The boot manager is installed
// by the project's own track-0 code with both partitions in its primary table (the table built
// directly, as the other real boots do). The menu boots the one at 9 GiB, whose own boot sector
// (the one mkfs.fat writes) prints its message; then, with the boot manager made unloadable,
// the loader's fallback boots the same partition as the last selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/disk_texts.h"
#include "disk/bytes.h"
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
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kDiskBytes = uint64_t{10} << 30;
// What SeaBIOS reports for the disk: 1305 cylinders of 255 heads and 63 sectors.
constexpr TQemuGeometry kBiosGeometry{1305, 255, 63, true};
constexpr uint32_t kFirstStart = 2048;                        // 1 MiB
constexpr uint32_t kBeyondStart = (uint64_t{9} << 30) / 512;  // 9 GiB, past cylinder 1023
constexpr uint32_t kSize = 16384;                             // 8 MiB each
const std::string kLoaderMessage = "Boote nach Tastendruck letzte Auswahl!";

// The menu of two entries, the marker on `selection`.
bool MenuShows(const TScreen& s, int selection) {
  const std::string bottom = "\xC8" + std::string(45, '\xCD') + "\xBC";
  if (s[7].substr(16, 47) != bottom) return false;
  for (int k = 0; k < 2; ++k) {
    if (s[size_t(5 + k)].substr(18, 2) != (k == selection ? "\xF0>" : "  ")) return false;
  }
  return true;
}

class RealBootBeyondTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindRequiredTools({"qemu-system-i386", "sfdisk", "mkfs.fat"}, tools_);
    image_ = work_.File("big.img");
  }

  void MakeDisk() {
    std::filesystem::resize_file((std::ofstream(image_, std::ios::binary), image_), kDiskBytes);
    const std::string script = "label: dos\n" + std::to_string(kFirstStart) + "," +
                               std::to_string(kSize) + ",1\n" + std::to_string(kBeyondStart) + "," +
                               std::to_string(kSize) + ",1\n";
    TProgramResult sfdisk =
        RunProgram({tools_[1], "--no-reread", "--no-tell-kernel", image_}, script);
    ASSERT_EQ(sfdisk.ExitCode, 0) << sfdisk.Output;
    for (const TFatPartition& p : {TFatPartition{int(kFirstStart), int(kSize), "BELOW"},
                                   TFatPartition{int(kBeyondStart), int(kSize), "BEYOND"}})
      ASSERT_NO_FATAL_FAILURE(FormatFat(tools_[2], image_, 255, 63, p));
    // sfdisk's entry of the partition at 9 GiB: the true place in the linear fields, CHS
    // 1023/254/63 at both ends.
    const std::vector<uint8_t> entry = testing::ReadFileAt(image_, 0x1CE, 16);
    EXPECT_EQ(std::vector<uint8_t>(entry.begin() + 1, entry.begin() + 4),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(GetLe32(&entry[8]), kBeyondStart);
  }

  // Sector 1 from the template with both partitions in the primary table and an empty boot
  // table, a fresh boot manager; written as the programs write track 0.
  void InstallBootManager() {
    // Only track 0 is addressed here; 1024 cylinders is what a BIOS address reaches.
    InstallTwoEntryMenu(image_, TGeometryCounts{1024, 255, 63}, master_boot_, manager_);
  }

  // Powers on, lets `steps` bring the partition's boot code up and checks that it is the boot
  // sector of the partition at 9 GiB.
  void BootAndExpectTheBeyondPartition(const std::function<void(QemuMachine&)>& steps) {
    const std::vector<uint8_t> boot_sector =
        testing::ReadFileAt(image_, uint64_t{kBeyondStart} * 512, 512);
    ASSERT_EQ(boot_sector[510], 0x55);
    QemuMachine machine(tools_[0], image_, kBiosGeometry, work_);
    std::string error;
    ASSERT_TRUE(machine.Connect(20s, error)) << error;
    steps(machine);
    ASSERT_TRUE(
        machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kFatBootMessage); }, 30s))
        << "the partition's boot code did not run:\n"
        << machine.ScreenText();
    EXPECT_EQ(machine.ReadMemory(0x7C00, 512), boot_sector);
    machine.Quit();
  }

  TTestDir work_;
  std::vector<std::string> tools_;
  std::string image_;
  TMasterBoot master_boot_;
  TManagerImage manager_;
};

TEST_F(RealBootBeyondTest, APartitionAt9GiBBootsThroughTheMenuAndTheLoadersFallback) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(InstallBootManager());

  ASSERT_NO_FATAL_FAILURE(BootAndExpectTheBeyondPartition([](QemuMachine& machine) {
    ASSERT_TRUE(machine.WaitForScreen([](const TScreen& s) { return MenuShows(s, 0); }, 30s))
        << "no menu:\n"
        << machine.ScreenText();
    machine.SendKey("down");
    ASSERT_TRUE(machine.WaitForScreen([](const TScreen& s) { return MenuShows(s, 1); }, 10s))
        << machine.ScreenText();
    machine.SendKey("ret");
  }));
  // The boot manager recorded the entry as the last selection.
  const std::vector<uint8_t> sector1 = testing::ReadFileAt(image_, 0, 512);
  EXPECT_EQ(sector1, AfterBooting(master_boot_, 2));

  // Without a loadable boot manager the loader boots the last selection after a key.
  testing::WriteFileAt(image_, 512, {0x00, 0x00});
  ASSERT_NO_FATAL_FAILURE(BootAndExpectTheBeyondPartition([](QemuMachine& machine) {
    ASSERT_TRUE(
        machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kLoaderMessage); }, 30s))
        << "no message of the loader:\n"
        << machine.ScreenText();
    machine.SendKey("spc");
  }));
  EXPECT_EQ(testing::ReadFileAt(image_, 0, 512), sector1) << "the loader writes nothing";
}

}  // namespace
}  // namespace veldor::e2e

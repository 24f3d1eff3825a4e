// Emulator disk images end to end. A dynamic VHD that qemu-img made, holding two FAT partitions:
// veldor in a terminal installs the boot manager over it (its geometry from the VHD footer, none
// given), QEMU boots it as format=vpc to the menu and into the chosen partition, and qemu-img
// still reads the image, which keeps the structures of the format. A qcow2 of the same disk is
// refused in one line and keeps its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "disk/bytes.h"
#include "disk/vhd_image.h"
#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/install_and_boot.h"
#include "tests/e2e/support/required_tools.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/manager_image.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

// qemu-img records 603 cylinders of 4 heads and 17 sectors for a 20 MiB VHD, and the disk is
// exactly that size.
constexpr TQemuGeometry kGeometry{603, 4, 17};
constexpr int kSectorsPerCylinder = 4 * 17;
constexpr int kFirstStart = 1 * kSectorsPerCylinder;  // cylinders 1-300
constexpr int kFirstSize = 300 * kSectorsPerCylinder;
constexpr int kSecondStart = 301 * kSectorsPerCylinder;  // cylinders 301-602
constexpr int kSecondSize = 302 * kSectorsPerCylinder;

class VhdInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindRequiredTools({"qemu-system-i386", "qemu-img", "fdisk", "mkfs.fat"}, tools_);
    vhd_ = dir_.File("pc.vhd");
    raw_ = dir_.File("pc.raw");
  }
  const std::string& QemuImg() const { return tools_[1]; }

  TProgramResult QemuImgRun(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QemuImg()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
  }

  // The disk as qemu-img reads it out of the VHD.
  std::vector<uint8_t> DiskInVhd() {
    const std::string out = dir_.File("check.raw");
    const TProgramResult r = QemuImgRun({"convert", "-f", "vpc", "-O", "raw", vhd_, out});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return ReadFileBytes(out);
  }

  // qemu-img makes the empty dynamic VHD; the partitions are made with fdisk and mkfs.fat on a
  // raw disk of its size and copied in by qemu-img, which allocates only the blocks with data.
  void MakeDisk() {
    TProgramResult r =
        QemuImgRun({"create", "-q", "-f", "vpc", "-o", "subformat=dynamic", vhd_, "20M"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    const std::vector<uint8_t> empty = ReadFileBytes(vhd_);
    ASSERT_GE(empty.size(), 512u);
    const uint8_t* footer = empty.data() + empty.size() - 512;
    ASSERT_EQ(GetBe32(footer + kVhdFooterGeometry), (uint32_t(kGeometry.Cylinders) << 16) |
                                                        (uint32_t(kGeometry.Heads) << 8) |
                                                        uint32_t(kGeometry.Sectors))
        << "the geometry qemu-img records";
    WriteFileBytes(
        raw_, std::vector<uint8_t>(size_t(kGeometry.Cylinders) * kSectorsPerCylinder * 512, 0));
    ASSERT_NO_FATAL_FAILURE(
        MakeFatPartitions(tools_[2], tools_[3], raw_, kGeometry.Heads, kGeometry.Sectors,
                          {{kFirstStart, kFirstSize, "ONE"}, {kSecondStart, kSecondSize, "TWO"}}));
    r = QemuImgRun({"convert", "-n", "--target-is-zero", "-f", "raw", "-O", "vpc", raw_, vhd_});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    ASSERT_EQ(DiskInVhd(), ReadFileBytes(raw_));
    ASSERT_LT(ReadFileBytes(vhd_).size(), ReadFileBytes(raw_).size()) << "a sparse image";
  }

  TTerminalOptions Options() const { return WorkingIn(dir_.Path()); }

  // Install with both partitions in the menu and the old sector 1 saved. No --geometry: the
  // footer gives it.
  void Install() { InstallFirstTwoIntoMenu({vhd_}, Options()); }

  TTestDir dir_;
  TTestDir qemuWork_;
  std::vector<std::string> tools_;
  std::string vhd_;
  std::string raw_;
};

TEST_F(VhdInstallTest, InstallOverADynamicVhdBootsInQemuAsVpc) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  const std::vector<uint8_t> before = ReadFileBytes(raw_);
  ASSERT_NO_FATAL_FAILURE(Install());

  // Track 0 now holds the boot manager; every other sector is as it was.
  std::vector<uint8_t> disk = DiskInVhd();
  ASSERT_EQ(disk.size(), before.size());
  EXPECT_EQ(ReadFileBytes(dir_.File("BOOTSECT.ORG")), BytesAt(before, 0, 512));
  TManagerImage manager;
  const std::vector<uint8_t> sectors = BytesAt(disk, 512, 2048);
  std::copy(sectors.begin(), sectors.end(), manager.Bytes.begin());
  ASSERT_TRUE(IsInstalled(manager));
  EXPECT_EQ(CountPrimaryEntries(manager), 2);
  EXPECT_EQ(BytesAt(disk, 2560, disk.size() - 2560), BytesAt(before, 2560, before.size() - 2560));

  {
    QemuMachine machine(tools_[0], vhd_, kGeometry, qemuWork_, "vpc");
    BootFromMenu(machine, FatMenuOf(2), 1, BytesAt(before, kSecondStart * 512u, 512));
  }

  // The boot manager wrote the booted entry into boot-table slot 2 through QEMU's own VHD code,
  // and qemu-img reads the result as a VHD of the same size.
  disk = DiskInVhd();
  EXPECT_EQ(BytesAt(disk, 0x1CE, 16), BytesAt(disk, 0xEE + 16, 16));
  const TProgramResult info = QemuImgRun({"info", "--output=json", vhd_});
  EXPECT_EQ(info.ExitCode, 0) << info.Output;
  EXPECT_NE(info.Output.find("\"format\": \"vpc\""), std::string::npos) << info.Output;
  EXPECT_NE(info.Output.find("\"virtual-size\": " + std::to_string(before.size())),
            std::string::npos)
      << info.Output;
  // Both footers intact, with their checksums.
  const std::vector<uint8_t> file = ReadFileBytes(vhd_);
  const std::vector<uint8_t> tail = BytesAt(file, file.size() - 512, 512);
  EXPECT_EQ(BytesAt(file, 0, 512), tail);
  EXPECT_EQ(GetBe32(tail.data() + kVhdFooterChecksum), VhdChecksum(tail, kVhdFooterChecksum));
}

TEST_F(VhdInstallTest, AQcow2OfTheDiskIsRefusedInOneLineAndKeepsItsBytes) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  const std::string qcow = dir_.File("pc.disk");  // the name says nothing of the format
  const TProgramResult r = QemuImgRun({"convert", "-f", "raw", "-O", "qcow2", raw_, qcow});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::vector<uint8_t> before = ReadFileBytes(qcow);
  TTerminalOptions wide = Options();
  wide.Cols = 300;
  TTerminal t{VeldorPath(), {qcow}, wide};
  EXPECT_EQ(t.WaitForExit(), 2) << t.Dump();
  EXPECT_FALSE(t.UsedAlternateScreen());
  std::vector<std::string> rows;
  for (std::string row : t.Screen()) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (!row.empty()) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 1u) << t.Dump();
  EXPECT_NE(rows[0].find("this is a qcow2 image"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("qemu-img convert -O raw"), std::string::npos) << rows[0];
  EXPECT_EQ(ReadFileBytes(qcow), before);
}

}  // namespace
}  // namespace veldor::e2e

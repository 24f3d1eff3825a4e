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
#include "tests/e2e/terminal_harness.h"
#include "trackzero/manager_image.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

using TScreen = std::vector<std::string>;

// qemu-img records 603 cylinders of 4 heads and 17 sectors for a 20 MiB VHD, and the disk is
// exactly that size.
constexpr TQemuGeometry kGeometry{603, 4, 17};
constexpr int kSectorsPerCylinder = 4 * 17;
constexpr int kFirstStart = 1 * kSectorsPerCylinder;  // cylinders 1-300
constexpr int kFirstSize = 300 * kSectorsPerCylinder;
constexpr int kSecondStart = 301 * kSectorsPerCylinder;  // cylinders 301-602
constexpr int kSecondSize = 302 * kSectorsPerCylinder;
const std::string kFatMessage = "This is not a bootable disk";

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& all, size_t offset, size_t size) {
  if (all.size() < offset + size) return {};
  return {all.begin() + std::ptrdiff_t(offset), all.begin() + std::ptrdiff_t(offset + size)};
}

bool ScreenHas(const TScreen& screen, const std::string& text) {
  return std::any_of(screen.begin(), screen.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

class VhdInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"qemu-system-i386", "qemu-img", "fdisk", "mkfs.fat"}) {
      const std::optional<std::string> path = FindProgram(tool);
      if (!path) GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
      tools_.push_back(*path);
    }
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
    const std::string script = "o\nn\np\n1\n" + std::to_string(kFirstStart) + "\n" +
                               std::to_string(kFirstStart + kFirstSize - 1) + "\nt\n1\nn\np\n2\n" +
                               std::to_string(kSecondStart) + "\n" +
                               std::to_string(kSecondStart + kSecondSize - 1) + "\nt\n2\n1\nw\n";
    r = RunProgram({tools_[2], "-c=dos", "-u=sectors", "-H", "4", "-S", "17", raw_}, script);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    for (const auto& [start, size, label] : {std::tuple{kFirstStart, kFirstSize, "ONE"},
                                             std::tuple{kSecondStart, kSecondSize, "TWO"}}) {
      r = RunProgram({tools_[3], "-F", "12", "-n", label, "-h", std::to_string(start), "-g", "4/17",
                      "--offset", std::to_string(start), raw_, std::to_string(size / 2)});
      ASSERT_EQ(r.ExitCode, 0) << r.Output;
    }
    r = QemuImgRun({"convert", "-n", "--target-is-zero", "-f", "raw", "-O", "vpc", raw_, vhd_});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    ASSERT_EQ(DiskInVhd(), ReadFileBytes(raw_));
    ASSERT_LT(ReadFileBytes(vhd_).size(), ReadFileBytes(raw_).size()) << "a sparse image";
  }

  TTerminalOptions Options() const {
    TTerminalOptions o;
    o.WorkingDirectory = dir_.Path();
    return o;
  }

  // Install as a person does it: both partitions into the menu with Move >, the old sector 1
  // saved under the proposed name, Yes; then Exit. No --geometry: the footer gives it.
  void Install() {
    TTerminal t{VeldorPath(), {vhd_}, Options()};
    ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
    t.Settle();
    t.PressAlt('i');
    ASSERT_TRUE(t.WaitForText("Install Ornika-Bootmanager")) << t.Dump();
    t.Settle();
    t.Type(">");
    t.Type(">");
    ASSERT_TRUE(t.WaitUntil([&] {
      const auto right = t.Find("New primary boottable");
      return right &&
             t.Text(right->Row + 1, right->Col + 1, 20).find("FAT 12") != std::string::npos &&
             t.Text(right->Row + 2, right->Col + 1, 20).find("FAT 12") != std::string::npos;
    })) << t.Dump();
    t.PressAlt('o');
    ASSERT_TRUE(t.WaitForText("Save Bootsector")) << t.Dump();
    ASSERT_TRUE(t.WaitForText("BOOTSECT.ORG")) << t.Dump();
    t.Settle();
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForText("Activate Boot-Manager now?")) << t.Dump();
    t.Settle();
    t.Type("y");
    ASSERT_TRUE(t.WaitForTextGone("Install Ornika-Bootmanager")) << t.Dump();
    ASSERT_TRUE(t.WaitUntil([&] { return t.Contains("FAT 12 AS  FAT 12"); })) << t.Dump();
    t.Settle();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }

  TScratchDir dir_;
  TempDir qemuWork_;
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
  EXPECT_EQ(ReadFileBytes(dir_.File("BOOTSECT.ORG")), Bytes(before, 0, 512));
  TManagerImage manager;
  const std::vector<uint8_t> sectors = Bytes(disk, 512, 2048);
  std::copy(sectors.begin(), sectors.end(), manager.Bytes.begin());
  ASSERT_TRUE(IsInstalled(manager));
  EXPECT_EQ(CountPrimaryEntries(manager), 2);
  EXPECT_EQ(Bytes(disk, 2560, disk.size() - 2560), Bytes(before, 2560, before.size() - 2560));

  {
    QemuMachine machine(tools_[0], vhd_, kGeometry, qemuWork_, "vpc");
    std::string error;
    ASSERT_TRUE(machine.Connect(std::chrono::seconds(20), error)) << error;
    const auto menu = [](const TScreen& s) {
      return std::count_if(s.begin(), s.end(), [](const std::string& row) {
               return row.find(" FAT 12") != std::string::npos;
             }) == 2;
    };
    ASSERT_TRUE(machine.WaitForScreen(menu, std::chrono::seconds(30)))
        << "no menu:\n"
        << machine.ScreenText() << machine.Log();
    machine.SendKey("down");
    machine.SendKey("ret");
    ASSERT_TRUE(machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kFatMessage); },
                                      std::chrono::seconds(30)))
        << "the partition's boot code did not run:\n"
        << machine.ScreenText();
    EXPECT_EQ(machine.ReadMemory(0x7C00, 512), Bytes(before, kSecondStart * 512u, 512));
    machine.Quit();
  }

  // The boot manager wrote the booted entry into boot-table slot 2 through QEMU's own VHD code,
  // and qemu-img reads the result as a VHD of the same size.
  disk = DiskInVhd();
  EXPECT_EQ(Bytes(disk, 0x1CE, 16), Bytes(disk, 0xEE + 16, 16));
  const TProgramResult info = QemuImgRun({"info", "--output=json", vhd_});
  EXPECT_EQ(info.ExitCode, 0) << info.Output;
  EXPECT_NE(info.Output.find("\"format\": \"vpc\""), std::string::npos) << info.Output;
  EXPECT_NE(info.Output.find("\"virtual-size\": " + std::to_string(before.size())),
            std::string::npos)
      << info.Output;
  // Both footers intact, with their checksums.
  const std::vector<uint8_t> file = ReadFileBytes(vhd_);
  const std::vector<uint8_t> tail = Bytes(file, file.size() - 512, 512);
  EXPECT_EQ(Bytes(file, 0, 512), tail);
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

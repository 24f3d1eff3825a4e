// The whole path from a plain disk to a booting menu and back, as a person goes it: veldor in a
// terminal installs the boot manager over a disk with two FAT partitions, both moved into the
// menu and the old sector 1 saved to a file; QEMU boots the disk to the menu and into the second
// partition; veldor deinstalls with the saved file, which restores sector 1 byte for byte and
// clears sectors 2 to 5, and then ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/manager_image.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

using TScreen = std::vector<std::string>;

constexpr TQemuGeometry kGeometry{20, 16, 63};
constexpr int kSectorsPerCylinder = 16 * 63;
constexpr int kFirstStart = 1 * kSectorsPerCylinder;
constexpr int kFirstSize = 9 * kSectorsPerCylinder;
constexpr int kSecondStart = 10 * kSectorsPerCylinder;
constexpr int kSecondSize = 10 * kSectorsPerCylinder;
const std::string kFatMessage = "This is not a bootable disk";

std::vector<uint8_t> ImageBytes(const std::string& path, size_t offset, size_t size) {
  const std::vector<uint8_t> all = ReadFileBytes(path);
  if (all.size() < offset + size) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(offset),
          all.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

bool ScreenHas(const TScreen& screen, const std::string& text) {
  return std::any_of(screen.begin(), screen.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

class InstallDeinstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"qemu-system-i386", "fdisk", "mkfs.fat"}) {
      const std::optional<std::string> path = FindProgram(tool);
      if (!path) GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
      tools_.push_back(*path);
    }
    image_ = dir_.File("disk.img");
    backup_ = dir_.File("BOOTSECT.ORG");
  }

  // Two FAT 12 partitions on cylinders 1-9 and 10-19, as fdisk and mkfs.fat make them.
  void MakeDisk() {
    std::filesystem::resize_file((std::ofstream(image_, std::ios::binary), image_),
                                 uintmax_t(kGeometry.Cylinders) * kSectorsPerCylinder * 512);
    const std::string script = "o\nn\np\n1\n" + std::to_string(kFirstStart) + "\n" +
                               std::to_string(kFirstStart + kFirstSize - 1) + "\nt\n1\nn\np\n2\n" +
                               std::to_string(kSecondStart) + "\n" +
                               std::to_string(kSecondStart + kSecondSize - 1) + "\nt\n2\n1\nw\n";
    const TProgramResult fdisk =
        RunProgram({tools_[1], "-c=dos", "-u=sectors", "-H", "16", "-S", "63", image_}, script);
    ASSERT_EQ(fdisk.ExitCode, 0) << fdisk.Output;
    for (const auto& [start, size, label] : {std::tuple{kFirstStart, kFirstSize, "ONE"},
                                             std::tuple{kSecondStart, kSecondSize, "TWO"}}) {
      const TProgramResult mkfs = RunProgram(
          {tools_[2], "-F", "12", "-n", label, "-h", std::to_string(start), "-g", "16/63",
           "--offset", std::to_string(start), image_, std::to_string(size / 2)});
      ASSERT_EQ(mkfs.ExitCode, 0) << mkfs.Output;
    }
  }

  TTerminalOptions Options() const {
    TTerminalOptions o;
    o.WorkingDirectory = dir_.Path();  // the file dialogs start here
    return o;
  }
  std::vector<std::string> Args() const {
    return {"--geometry",
            std::to_string(kGeometry.Cylinders) + "," + std::to_string(kGeometry.Heads) + "," +
                std::to_string(kGeometry.Sectors),
            image_};
  }

  // Install: both partitions moved with Move >, the old sector 1 saved under the proposed
  // name, Yes; then Exit.
  void Install() {
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
    t.Settle();
    t.PressAlt('i');
    ASSERT_TRUE(t.WaitForText("Install Ornika-Bootmanager")) << t.Dump();
    t.Settle();
    // The focus is on the left list; ">" is the hot key of Move >, which then keeps the focus
    // while the first line of the list moves each time.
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
    // The old sector is on file before the question is answered.
    EXPECT_EQ(ReadFileBytes(backup_), original_);
    t.Settle();
    const int bellsBefore = t.Bells();
    t.Type("y");
    ASSERT_TRUE(t.WaitForTextGone("Install Ornika-Bootmanager")) << t.Dump();
    ASSERT_TRUE(t.WaitUntil([&] { return t.Contains("FAT 12 AS  FAT 12"); })) << t.Dump();
    EXPECT_GT(t.Bells(), bellsBefore) << "the tone when the dialog closes";
    t.Settle();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }

  // The menu shows both entries; Down and Enter boot the second partition's own boot sector.
  void BootSecondPartition() {
    QemuMachine machine(tools_[0], image_, kGeometry, qemuWork_);
    std::string error;
    ASSERT_TRUE(machine.Connect(std::chrono::seconds(20), error)) << error;
    const auto menu = [](const TScreen& s) {
      return std::count_if(s.begin(), s.end(), [](const std::string& row) {
               return row.find(" FAT 12") != std::string::npos;
             }) == 2;
    };
    ASSERT_TRUE(machine.WaitForScreen(menu, std::chrono::seconds(30))) << "no menu:\n"
                                                                       << machine.ScreenText();
    machine.SendKey("down");
    machine.SendKey("ret");
    ASSERT_TRUE(machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kFatMessage); },
                                      std::chrono::seconds(30)))
        << "the partition's boot code did not run:\n"
        << machine.ScreenText();
    EXPECT_EQ(machine.ReadMemory(0x7C00, 512), ImageBytes(image_, kSecondStart * 512u, 512));
    machine.Quit();
  }

  // Deinstall with the saved file; veldor ends after the last message.
  void Deinstall() {
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(t.WaitForText("FAT 12 AS  FAT 12")) << t.Dump();
    t.Settle();
    t.PressAlt('t');
    ASSERT_TRUE(t.WaitForText("Deinstalling VELDOR? Are You SURE?")) << t.Dump();
    t.Settle();
    t.Type("y");
    ASSERT_TRUE(t.WaitForText("Enter name of saved bootsector")) << t.Dump();
    t.Settle();
    // Whatever the name field shows of the DOS-style proposal (fewer than 20 characters), the
    // saved file's name replaces it; the dialog starts in veldor's working directory.
    t.Press(TKey::End);
    for (int i = 0; i < 20; ++i) t.Press(TKey::Backspace);
    t.Type("BOOTSECT.ORG");
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForText("Click \"YES\" to write bootsector!")) << t.Dump();
    t.Settle();
    t.Type("y");
    ASSERT_TRUE(t.WaitForText("VELDOR deinstall! Please reboot!")) << t.Dump();
    t.Settle();
    t.Press(TKey::Enter);
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }

  TScratchDir dir_;
  TempDir qemuWork_;
  std::vector<std::string> tools_;
  std::string image_;
  std::string backup_;
  std::vector<uint8_t> original_;
};

TEST_F(InstallDeinstallTest, InstallBootAndDeinstallRestoreTheDisk) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  original_ = ImageBytes(image_, 0, 512);
  ASSERT_EQ(ImageBytes(image_, 512, 2048), std::vector<uint8_t>(2048, 0));

  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(ReadFileBytes(backup_), original_);
  TManagerImage manager;
  const std::vector<uint8_t> sectors = ImageBytes(image_, 512, 2048);
  ASSERT_EQ(sectors.size(), manager.Bytes.size());
  std::copy(sectors.begin(), sectors.end(), manager.Bytes.begin());
  ASSERT_TRUE(IsInstalled(manager));
  EXPECT_EQ(CountPrimaryEntries(manager), 2);

  ASSERT_NO_FATAL_FAILURE(BootSecondPartition());
  // The boot manager kept the booted entry in boot-table slot 2.
  EXPECT_EQ(ImageBytes(image_, 0x1CE, 16), ImageBytes(image_, 0xEE + 16, 16));

  ASSERT_NO_FATAL_FAILURE(Deinstall());
  EXPECT_EQ(ImageBytes(image_, 0, 512), original_);
  EXPECT_EQ(ImageBytes(image_, 512, 2048), std::vector<uint8_t>(2048, 0));
}

}  // namespace
}  // namespace veldor::e2e

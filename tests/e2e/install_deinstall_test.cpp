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
#include "tests/e2e/support/deinstall_dialog.h"
#include "tests/e2e/support/install_and_boot.h"
#include "tests/e2e/support/required_tools.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/manager_image.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

constexpr TQemuGeometry kGeometry{20, 16, 63};
constexpr int kSectorsPerCylinder = 16 * 63;
constexpr int kFirstStart = 1 * kSectorsPerCylinder;
constexpr int kFirstSize = 9 * kSectorsPerCylinder;
constexpr int kSecondStart = 10 * kSectorsPerCylinder;
constexpr int kSecondSize = 10 * kSectorsPerCylinder;

class InstallDeinstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindRequiredTools({"qemu-system-i386", "fdisk", "mkfs.fat"}, tools_);
    image_ = dir_.File("disk.img");
    backup_ = dir_.File("BOOTSECT.ORG");
  }

  // An empty image of the disk's size with `partitions` on it, as fdisk and mkfs.fat make them.
  void MakeImage(const std::string& image, const std::vector<TFatPartition>& partitions) {
    std::filesystem::resize_file((std::ofstream(image, std::ios::binary), image),
                                 uintmax_t(kGeometry.Cylinders) * kSectorsPerCylinder * 512);
    ASSERT_NO_FATAL_FAILURE(MakeFatPartitions(tools_[1], tools_[2], image, kGeometry.Heads,
                                              kGeometry.Sectors, partitions));
  }

  // Two FAT 12 partitions on cylinders 1-9 and 10-19.
  void MakeDisk() {
    MakeImage(image_, {{kFirstStart, kFirstSize, "ONE"}, {kSecondStart, kSecondSize, "TWO"}});
  }

  // Install with both partitions in the menu and the old sector 1 saved; the old sector is on
  // file before the question is answered.
  void Install() {
    InstallFirstTwoIntoMenu(GeometryArgs(kGeometry, image_), WorkingIn(dir_.Path()),
                            [&] { EXPECT_EQ(ReadFileBytes(backup_), original_); });
  }

  // The menu shows both entries; Down and Enter boot the second partition's own boot sector.
  void BootSecondPartition() {
    const std::vector<uint8_t> bootSector = ImageBytes(image_, kSecondStart * 512u, 512);
    QemuMachine machine(tools_[0], image_, kGeometry, qemuWork_);
    BootFromMenu(machine, FatMenuOf(2), 1, bootSector);
  }

  // Deinstall up to the file dialog, with `name` typed into it. Whatever the name field shows of
  // the DOS-style proposal (fewer than 20 characters), `name` replaces it; the dialog starts in
  // veldor's working directory.
  void ChooseSavedSector(TTerminal& t, const std::string& name) {
    ASSERT_TRUE(t.WaitForText("FAT 12 AS  FAT 12")) << t.Dump();
    t.Settle();
    ASSERT_TRUE(OpenDeinstallFileDialog(t));
    t.Press(TKey::End);
    for (int i = 0; i < 20; ++i) t.Press(TKey::Backspace);
    t.Type(name);
    t.Press(TKey::Enter);
  }

  // The first 512 bytes of `from` into `to` by dd, as a user copies a boot sector.
  void DdSector(const std::string& from, const std::string& to) {
    const std::optional<std::string> dd = FindProgram("dd");
    ASSERT_TRUE(dd.has_value());
    const TProgramResult r =
        RunProgram({*dd, "if=" + from, "of=" + to, "bs=512", "count=1", "status=none"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
  }

  // Deinstall with the saved file.
  void Deinstall() {
    TTerminal t{VeldorPath(), GeometryArgs(kGeometry, image_), WorkingIn(dir_.Path())};
    ASSERT_NO_FATAL_FAILURE(ChooseSavedSector(t, "BOOTSECT.ORG"));
    ASSERT_TRUE(WriteSavedSectorAndEnd(t));
  }

  TTestDir dir_;
  TTestDir qemuWork_;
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

// A saved sector holding the boot manager's own loader, the disk itself or a copy dd made of its
// installed sector 1, is refused with the disk left as it is.
TEST_F(InstallDeinstallTest, TheInstalledSectorOneIsRefusedAsTheSavedBootSector) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  original_ = ImageBytes(image_, 0, 512);
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(DdSector(image_, dir_.File("INSTALLED.ORG")));
  const std::vector<uint8_t> installed = ImageBytes(image_, 0, 5 * 512);
  for (const char* name : {"INSTALLED.ORG", "disk.img"}) {
    SCOPED_TRACE(name);
    TTerminal t{VeldorPath(), GeometryArgs(kGeometry, image_), WorkingIn(dir_.Path())};
    ASSERT_NO_FATAL_FAILURE(ChooseSavedSector(t, name));
    ASSERT_TRUE(t.WaitForText("This saved boot sector holds the")) << t.Dump();
    EXPECT_FALSE(t.Contains("Click \"YES\"")) << t.Dump();
    t.Settle();
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForTextGone("This saved boot sector holds the")) << t.Dump();
    t.Settle();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
    EXPECT_EQ(ImageBytes(image_, 0, 5 * 512), installed) << "nothing is written";
  }
}

// Another disk's saved boot sector in the same folder: the question shows its boot table beside
// the disk's, says it comes from another disk and names the partitions it would drop from every
// table; No keeps the disk. The right one then says that nothing leaves and Yes restores it.
TEST_F(InstallDeinstallTest, AnotherDisksSavedSectorIsShownWithWhatItDropsAndNoKeepsTheDisk) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  original_ = ImageBytes(image_, 0, 512);
  ASSERT_NO_FATAL_FAILURE(Install());
  // The other disk: one partition over cylinders 1-19, its own identifier from fdisk.
  const std::string other = dir_.File("other.img");
  ASSERT_NO_FATAL_FAILURE(MakeImage(other, {{kFirstStart, kFirstSize + kSecondSize, "OTHER"}}));
  ASSERT_NO_FATAL_FAILURE(DdSector(other, dir_.File("OTHER.ORG")));
  const std::vector<uint8_t> installed = ImageBytes(image_, 0, 5 * 512);
  {
    TTerminal t{VeldorPath(), GeometryArgs(kGeometry, image_), WorkingIn(dir_.Path())};
    ASSERT_NO_FATAL_FAILURE(ChooseSavedSector(t, "OTHER.ORG"));
    ASSERT_TRUE(t.WaitForText("Click \"YES\" to write bootsector!")) << t.Dump();
    t.Settle();
    EXPECT_TRUE(t.Contains("saved")) << t.Dump();
    EXPECT_TRUE(t.Contains("FAT 12 9576 KB")) << t.Dump();
    EXPECT_TRUE(t.Contains("is not this disk's")) << t.Dump();
    EXPECT_TRUE(t.Contains("primary entry 1")) << t.Dump();
    EXPECT_TRUE(t.Contains("primary entry 2")) << t.Dump();
    t.Type("n");
    ASSERT_TRUE(t.WaitForTextGone("Click \"YES\"")) << t.Dump();
    t.Settle();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }
  EXPECT_EQ(ImageBytes(image_, 0, 5 * 512), installed) << "No keeps the disk";
  {
    TTerminal t{VeldorPath(), GeometryArgs(kGeometry, image_), WorkingIn(dir_.Path())};
    ASSERT_NO_FATAL_FAILURE(ChooseSavedSector(t, "BOOTSECT.ORG"));
    ASSERT_TRUE(t.WaitForText("Click \"YES\" to write bootsector!")) << t.Dump();
    t.Settle();
    EXPECT_TRUE(t.Contains("Every partition of the disk's")) << t.Dump();
    EXPECT_FALSE(t.Contains("is not this disk's")) << t.Dump();
    ASSERT_TRUE(WriteSavedSectorAndEnd(t));
  }
  EXPECT_EQ(ImageBytes(image_, 0, 512), original_);
}

}  // namespace
}  // namespace veldor::e2e

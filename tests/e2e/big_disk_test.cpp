// A sparse 100 GiB disk image that sfdisk partitioned as today's tools do (FAT32 at 1 MiB of
// 20 GiB, Linux of 30 GiB behind it, NTFS of 10 GiB, 40 GiB free; CHS 1023/254/63 wherever the
// fields cannot name a sector): veldor lists each partition where it lies, names the whole disk
// and maps its free space to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/install_and_boot.h"
#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/run_program.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/test_dir.h"

namespace veldor::e2e {
namespace {

constexpr uintmax_t k100GiB = uintmax_t{100} << 30;

// A sparse image of `bytes` that sfdisk partitions with `script`.
void MakeDisk(const std::string& image, uintmax_t bytes, const std::string& script) {
  const std::optional<std::string> sfdisk = FindProgram("sfdisk");
  if (!sfdisk) GTEST_SKIP() << "sfdisk is not installed (scripts/install-deps installs it)";
  std::ofstream(image, std::ios::binary).close();
  std::filesystem::resize_file(image, bytes);
  const TProgramResult r = RunProgram({*sfdisk, "--quiet", image}, script);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

class SfdiskBigDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("big.img");
    MakeDisk(image_, k100GiB,
             "label: dos\n"
             "start=1MiB, size=20GiB, type=c\n"
             "size=30GiB, type=83\n"
             "size=10GiB, type=7\n");
  }

  TTestDir dir_;
  std::string image_;
};

TEST_F(SfdiskBigDisk, ListShowsTheWholeDiskAndEveryPartitionsSize) {
  const TCapturedRun r = RunCaptured({VeldorPath(), "--list", image_});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_NE(r.Out.find("Size:          102400 MB, 107374182400 bytes, 209715200 sectors\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Geometry:      13054 cylinders, 255 heads, 63 sectors per track (from "
                       "the partition entries)\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Boottable\n"
                       "  20971520 KB FAT32 LBA\n"
                       "  31457280 KB Linux\n"
                       "  10485760 KB HPFS/NTFS\n"
                       "         0 KB unused\n"),
            std::string::npos)
      << r.Out;
}

// 2 TiB: sector counts of 2^31 and more are sizes of 1 TiB and more, never negative.
TEST(SfdiskHugeDisk, ListShowsSizesOfMoreThan1TiBUnsigned) {
  TTestDir dir;
  const std::string image = dir.File("huge.img");
  ASSERT_NO_FATAL_FAILURE(MakeDisk(image, uintmax_t{2} << 40,
                                   "label: dos\n"
                                   "start=1MiB, size=1000GiB, type=83\n"
                                   "type=5\n"));
  if (::testing::Test::IsSkipped()) return;
  const TCapturedRun r = RunCaptured({VeldorPath(), "--list", image});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("Geometry:      267349 cylinders, 255 heads, 63 sectors per track"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Boottable\n"
                       "1048576000 KB Linux\n"
                       "1098906624 KB EXTENDED\n"),
            std::string::npos)
      << r.Out;
}

TEST_F(SfdiskBigDisk, JsonGivesEachPartitionWhereSfdiskPutIt) {
  const TCapturedRun r = RunCaptured({VeldorPath(), "--json", image_});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const char* range : {"\"size\": 41943040,\n      \"start\": 2048,\n      \"end\": 41945087,",
                            "\"size\": 62914560,\n      \"start\": 41945088,\n      \"end\": "
                            "104859647,",
                            "\"size\": 20971520,\n      \"start\": 104859648,\n      \"end\": "
                            "125831167,"})
    EXPECT_NE(r.Out.find(range), std::string::npos) << range << "\n" << r.Out;
  EXPECT_NE(r.Out.find("\"endchs\": [1023, 254, 63]"), std::string::npos) << r.Out;
}

TEST_F(SfdiskBigDisk, AGeometryOfMoreThan1024CylindersIsTakenAndOneBeyondTheDiskIsRefused) {
  const TCapturedRun ten =
      RunCaptured({VeldorPath(), "--list", "--geometry", "1305,255,63", image_});
  EXPECT_EQ(ten.ExitCode, 0) << ten.Err;
  EXPECT_NE(ten.Out.find("(given with --geometry)"), std::string::npos) << ten.Out;
  const TCapturedRun beyond =
      RunCaptured({VeldorPath(), "--list", "--geometry", "13055,255,63", image_});
  EXPECT_EQ(beyond.ExitCode, 2);
  EXPECT_NE(beyond.Err.find("at most 13054 cylinders"), std::string::npos) << beyond.Err;
}

// Install with FAT32 and Linux in the menu, then Add a partition in the free space beyond
// cylinder 1023 and Save: every entry keeps or gets its exact linear fields.
TEST_F(SfdiskBigDisk, InstallAndAddBeyondCylinder1023KeepTheLinearFieldsExact) {
  const TMasterBoot before = ReadMasterBoot(image_);
  TTerminal t{VeldorPath(), {image_}, WorkingIn(dir_.Path())};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("Alt-X Exit")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("100 GB")) << t.Dump();
  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 2, " KB "));
  ASSERT_TRUE(SaveOldSectorUntilQuestion(t));
  ASSERT_TRUE(ActivateAndClose(t));
  ASSERT_TRUE(t.WaitForText("FAT32 LBA AS")) << t.Dump();
  t.Settle();
  const TMasterBoot installed = ReadMasterBoot(image_);
  for (int k : {1, 2}) {
    const TPartitionEntry was = before.BootSlot(k);
    TPartitionEntry now = installed.PrimarySlot(k);
    now.BootIndicator = was.BootIndicator;  // the menu marks its entries
    EXPECT_EQ(now, was) << "primary entry " << k;
  }

  // Edit on FAT32 (the focused line): its end shows where it lies, 41945087 = 2610/245/3.
  ASSERT_TRUE(OpenEditDialog(t));
  const auto lastTrack = t.Find("Last Track");
  ASSERT_TRUE(lastTrack) << t.Dump();
  EXPECT_NE(t.Text(lastTrack->Row, lastTrack->Col, 28).find("2610"), std::string::npos) << t.Dump();
  EXPECT_NE(t.Text(lastTrack->Row + 1, lastTrack->Col, 28).find("245"), std::string::npos)
      << t.Dump();
  EXPECT_TRUE(t.Contains("<13055")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  t.Settle();

  // The overview: the whole disk, the partitions in disk order and 40 GiB free at its end.
  ASSERT_TRUE(OpenOverview(t));
  EXPECT_TRUE(t.Contains("102400 MB with 13054 tracks, 255 sides, 63 sectors")) << t.Dump();
  const auto fat = t.Find("20971520 KB FAT32 LBA AS");
  const auto linux = t.Find("31457280 KB Linux AS");
  const auto ntfs = t.Find("10485760 KB HPFS/NTFS");
  const auto free = t.Find("40959 MB free");
  ASSERT_TRUE(fat && linux && ntfs && free) << t.Dump();
  EXPECT_LT(fat->Row, linux->Row);
  EXPECT_LT(linux->Row, ntfs->Row);
  EXPECT_LT(ntfs->Row, free->Row);

  // The focus is on the first line, the free sectors in front of FAT32.
  EXPECT_TRUE(t.Contains("992 KB free")) << t.Dump();
  for (int row = fat->Row - 1; row < free->Row; ++row) t.Press(TKey::Down);
  t.PressAlt('a');
  ASSERT_TRUE(t.WaitForText("Enter partition size")) << t.Dump();
  t.Settle();
  for (int i = 0; i < 10; ++i) t.Press(TKey::Backspace);
  t.Type("10240 mb");
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("UNKNOWN AS UNKNOWN")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("30719 MB free")) << t.Dump();
  EXPECT_TRUE(t.Contains("10240 MB UNKNOWN AS UNKNOWN")) << t.Dump();
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("10485760 KB DUMMY AS NONAME")) << t.Dump();
  t.PressAlt('s');
  ASSERT_TRUE(t.WaitUntil([&] { return ReadMasterBoot(image_).PrimarySlot(3).Used(); }))
      << t.Dump();
  t.PressAlt('x');
  ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();

  const TPartitionEntry added = ReadMasterBoot(image_).PrimarySlot(3);
  EXPECT_EQ(added.FirstSector, 125831168u);
  EXPECT_EQ(added.SectorCount, 20971520u);
  // 1023/254/63 at both ends, as sfdisk writes them.
  for (const uint8_t b : {added.StartHead, added.EndHead}) EXPECT_EQ(b, 254);
  for (const uint8_t b : {added.StartSector, added.EndSector}) EXPECT_EQ(b, 0xFF);
  for (const uint8_t b : {added.StartCylinder, added.EndCylinder}) EXPECT_EQ(b, 0xFF);
}

}  // namespace
}  // namespace veldor::e2e

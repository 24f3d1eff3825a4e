// ImageDisk on a real block device: a loop device over an image file, where the kernel keeps
// its own copy of the partition table. Needs root and loop devices; skips itself otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/disk_texts.h"
#include "disk/bytes.h"
#include "disk/image_disk.h"
#include "disk/mounted_partitions.h"
#include "disk/partition_entry.h"
#include "tests/support/background_process.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_dir.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;

using testing::Shell;

// A boot-table entry of count sectors from first, CHS fields under 16 heads and 63 sectors.
void PutEntry(std::array<uint8_t, 512>& s1, int slot, int32_t first, int32_t count) {
  const TDriveGeometry g{19, 15, 63};
  TPartitionEntry e;
  SetEntryRange(g, e, first, first + count - 1);
  e.SysType = 0x06;
  e.StoreTo(std::span<uint8_t, kEntrySize>(s1.data() + 0x1BE + 16 * slot, kEntrySize));
}

class BlockDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
    image_ =
        (fs::temp_directory_path() / ("veldor-loop-" + std::to_string(getpid()) + ".img")).string();
    std::array<uint8_t, 512> s1{};
    s1[510] = 0x55;
    s1[511] = 0xAA;
    PutEntry(s1, 0, 1008, 5 * 1008);
    {
      std::ofstream out(image_, std::ios::binary);
      out.write(reinterpret_cast<const char*>(s1.data()), 512);
    }
    fs::resize_file(image_, 20 * 1008 * 512);
    loop_ = std::make_unique<testing::TLoopDevice>(image_, "-P");
    device_ = loop_->Path();
    if (!loop_->Attached()) GTEST_SKIP() << "no loop device available here";
    // udev may still be probing the new partitions, which keeps them open for a moment.
    Shell("udevadm settle 2>/dev/null");
  }
  void TearDown() override {
    loop_.reset();
    if (!image_.empty()) fs::remove(image_);
  }
  bool PartitionExists(int n) const {
    const std::string name = fs::path(device_).filename().string();
    return fs::exists("/sys/class/block/" + name + "/" + name + "p" + std::to_string(n));
  }

  std::string image_;
  std::unique_ptr<testing::TLoopDevice> loop_;
  std::string device_;
};

TEST_F(BlockDeviceTest, WritesSector1AndHasTheKernelRereadTheTable) {
  std::string error;
  auto disk = testing::OpenDisk(device_, TGeometryCounts{20, 16, 63}, error);
  ASSERT_NE(disk, nullptr) << error;
  EXPECT_TRUE(disk->IsBlockDevice());
  EXPECT_EQ(disk->SizeInSectors(), 20u * 1008u);
  // Some kernels (in containers, say) show no partitions of loop devices at all.
  const bool partitionsShown = PartitionExists(1);
  EXPECT_FALSE(PartitionExists(2));

  std::array<uint8_t, 512> s1{};
  ASSERT_EQ(ReadSectors(*disk, 0x80, 0, 0, 1, 1, s1), kStatusOk);
  PutEntry(s1, 1, 6 * 1008, 10 * 1008);
  ASSERT_EQ(WriteSectors(*disk, 0x80, 0, 0, 1, 1, s1), kStatusOk);
  EXPECT_EQ(disk->RefreshKernelTable(), 0);
  if (partitionsShown) {
    EXPECT_TRUE(PartitionExists(2)) << "the kernel sees the new entry";
  }

  disk.reset();
  std::ifstream in(image_, std::ios::binary);
  std::array<char, 512> back{};
  in.read(back.data(), 512);
  EXPECT_EQ(GetLe32(reinterpret_cast<const uint8_t*>(back.data()) + 0x1CE + 8), 6u * 1008u);
}

TEST_F(BlockDeviceTest, SaysWhenTheKernelCannotRereadBecauseAPartitionIsInUse) {
  std::string error;
  auto disk = testing::OpenDisk(device_, TGeometryCounts{20, 16, 63}, error);
  ASSERT_NE(disk, nullptr) << error;
  if (!PartitionExists(1)) GTEST_SKIP() << "the kernel here shows no partitions of loop devices";
  // Holding the partition open exclusively makes the kernel refuse to drop it.
  const std::string partition = device_ + "p1";
  const int held = ::open(partition.c_str(), O_RDONLY | O_EXCL);
  if (held < 0) GTEST_SKIP() << "cannot hold " << partition;
  const int refused = disk->RefreshKernelTable();
  ::close(held);
  EXPECT_NE(refused, 0);
  const std::string warning = KernelRereadText(device_, refused);
  EXPECT_NE(warning.find("takes effect after a reboot"), std::string::npos) << warning;
  EXPECT_NE(warning.find(device_), std::string::npos) << warning;
}

}  // namespace
}  // namespace veldor

namespace veldor {
namespace {

TEST_F(BlockDeviceTest, AnotherProgramsFlockOnTheDeviceRefusesIt) {
  // -o: sleep does not share the lock, so flock is its one holder whatever pids the two get.
  testing::TBackground holder({"flock", "-o", "-x", device_, "sleep", "60"});
  ASSERT_TRUE(testing::WaitForLock(device_, "FLOCK"));
  std::string error;
  EXPECT_EQ(testing::OpenDisk(device_, TGeometryCounts{20, 16, 63}, error), nullptr);
  EXPECT_NE(error.find(device_ + ": the disk is in use by flock (pid " +
                       std::to_string(holder.Pid()) + ")"),
            std::string::npos)
      << error;
  holder.Stop();
  ASSERT_TRUE(testing::WaitForNoLock(device_, "FLOCK"));
  EXPECT_NE(testing::OpenDisk(device_, TGeometryCounts{20, 16, 63}, error), nullptr) << error;
}

TEST_F(BlockDeviceTest, NoPartitionInUseIsNamedWhileNoneIsMounted) {
  EXPECT_TRUE(PartitionsInUse(device_).empty());
  EXPECT_EQ(PartitionsInUseNotice(device_, PartitionsInUse(device_)), "");
  EXPECT_TRUE(PartitionsInUse(image_).empty()) << "an image file has no partitions in use";
}

// An image of `size` bytes in dir, formatted by `format` (a command that takes the image's path
// last), under a loop device; none where the tool or a loop device is missing, `why` says which.
std::unique_ptr<testing::TLoopDevice> FormattedLoopDevice(const testing::TTestDir& dir,
                                                          uintmax_t size, const std::string& format,
                                                          std::string& why) {
  const std::string image = dir.File("formatted.img");
  { std::ofstream(image, std::ios::binary); }
  fs::resize_file(image, size);
  if (!Shell(format + " " + image + " >/dev/null 2>&1 && echo ok").starts_with("ok")) {
    why = "no " + format.substr(0, format.find(' '));
    return nullptr;
  }
  auto loop = std::make_unique<testing::TLoopDevice>(image);
  if (!loop->Attached()) {
    why = "no loop device available here";
    return nullptr;
  }
  return loop;
}

// What PartitionsInUse says of the device while the shell command `on` holds it; `off` lets it
// go again. Nothing where `on` fails.
std::optional<std::vector<TPartitionInUse>> InUseWhile(const std::string& device,
                                                       const std::string& on,
                                                       const std::string& off) {
  if (!Shell(on + " 2>/dev/null && echo ok").starts_with("ok")) return std::nullopt;
  std::vector<TPartitionInUse> inUse = PartitionsInUse(device);
  Shell(off);
  return inUse;
}

// A file system on the whole loop device, mounted: the device is in use.
TEST(MountedBlockDevice, TheMountedDeviceIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
  const testing::TTestDir dir("veldor-mounted");
  std::string why;
  const auto loop = FormattedLoopDevice(dir, 4 << 20, "mkfs.ext2 -q -F", why);
  if (!loop) GTEST_SKIP() << why;
  const std::string& device = loop->Path();
  const std::string mountPoint = dir.File("mnt");
  fs::create_directories(mountPoint);
  const auto found =
      InUseWhile(device, "mount " + device + " " + mountPoint, "umount " + mountPoint);
  loop->Detach();
  if (!found) GTEST_SKIP() << "cannot mount ext2 here";
  const std::vector<TPartitionInUse>& inUse = *found;
  ASSERT_EQ(inUse.size(), 1u);
  EXPECT_EQ(inUse[0].Device, device);
  EXPECT_EQ(inUse[0].MountPoint, mountPoint);
  EXPECT_EQ(PartitionsInUseNotice(device, inUse),
            device + " is in use: " + device + " is mounted on " + mountPoint +
                ". Changing the entry of a partition in use can destroy its data, and the kernel "
                "keeps its old table until the partitions are no longer in use.");
}

// A loop device in use as swap is in use too.
TEST(MountedBlockDevice, ASwapDeviceIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices and swap need root";
  const testing::TTestDir dir("veldor-swap");
  std::string why;
  const auto loop = FormattedLoopDevice(dir, 16 << 20, "mkswap", why);
  if (!loop) GTEST_SKIP() << why;
  const std::string& device = loop->Path();
  const auto found = InUseWhile(device, "swapon " + device, "swapoff " + device);
  loop->Detach();
  if (!found) GTEST_SKIP() << "cannot turn swap on here";
  const std::vector<TPartitionInUse>& inUse = *found;
  ASSERT_EQ(inUse.size(), 1u);
  EXPECT_EQ(inUse[0].Device, device);
  EXPECT_EQ(inUse[0].MountPoint, "");
  EXPECT_NE(PartitionsInUseNotice(device, inUse).find(device + " is swap"), std::string::npos);
}

}  // namespace
}  // namespace veldor

// A write-protected block device (a read-only loop device) opens read-only, and a write to it
// fails with 03h without reaching the device. Needs root and loop devices; skips otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "disk/image_disk.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/loop_device.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;

// Builds a patterned image, attaches it read-only as a loop device, reads sector 1 through the
// disk, tries to overwrite it, then compares the image file itself with the pattern.
TEST(WriteProtectedDevice, OpensReadOnlyAndRefusesWrites) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  const std::string image =
      (fs::temp_directory_path() / ("veldor-ro-loop-" + std::to_string(getpid()) + ".img"))
          .string();
  // 16 heads of 63 sectors make 1008 sectors per cylinder, so the size matches the 20/16/63
  // geometry passed to OpenDisk.
  std::vector<char> bytes(20 * 1008 * 512, 0);
  for (size_t i = 0; i < 512; ++i) bytes[i] = static_cast<char>(i);
  // The temporary stream closes at the end of this statement, so the data is flushed before the
  // loop device attaches.
  std::ofstream(image, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  testing::TLoopDevice loop(image, "-r");
  const std::string& device = loop.Path();
  if (!loop.Attached()) {
    // GTEST_SKIP returns at once, so the image has to go first.
    fs::remove(image);
    GTEST_SKIP() << "no loop device available here";
  }
  std::string error;
  auto disk = testing::OpenDisk(device, TGeometryCounts{20, 16, 63}, error);
  // EXPECT, not ASSERT: a failed open must still reach the detach and the file removal below.
  EXPECT_NE(disk, nullptr) << error;
  if (disk) {
    EXPECT_TRUE(disk->IsBlockDevice());
    EXPECT_TRUE(disk->ReadOnly());
    std::array<uint8_t, 512> sector{};
    EXPECT_EQ(disk->ReadAttempt(0x80, 0, 0, 1, 1, sector), kStatusOk);
    EXPECT_EQ(sector[5], 5);
    // Unlike the pattern, so a write that got through would show in the final comparison.
    sector.fill(0xEE);
    EXPECT_EQ(disk->WriteAttempt(0x80, 0, 0, 1, 1, sector), kStatusWriteProtected);
    disk.reset();
  }
  loop.Detach();
  std::ifstream in(image, std::ios::binary);
  std::vector<char> after(512);
  in.read(after.data(), 512);
  EXPECT_TRUE(std::equal(after.begin(), after.end(), bytes.begin()));
  fs::remove(image);
}

}  // namespace
}  // namespace veldor

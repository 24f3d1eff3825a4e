// veldor and other programs on one disk, in a real terminal: a disk another program holds
// (flock(1), a second veldor, a running QEMU) is refused with one line that names the holder,
// before the screen changes and without touching the disk; --lock=no opens it anyway.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/background_process.h"
#include "tests/support/loop_device.h"

namespace veldor::e2e {
namespace {

using veldor::testing::Shell;
using veldor::testing::TBackground;
using veldor::testing::TLoopDevice;
using veldor::testing::WaitForLock;
using veldor::testing::WaitForNoLock;

std::string OnlyTextRow(const TTerminal& t) {
  std::string found;
  int rows = 0;
  for (std::string r : t.Screen()) {
    while (!r.empty() && r.back() == ' ') r.pop_back();
    if (r.empty()) continue;
    ++rows;
    found = r;
  }
  return rows == 1 ? found : "(" + std::to_string(rows) + " rows)";
}

TTerminalOptions Wide() {
  TTerminalOptions wide;
  wide.Cols = 250;
  return wide;
}

class TerminalDiskLock : public ::testing::Test {
 protected:
  TerminalDiskLock() {
    WriteImage(image, PlainDisk({CylinderEntry(0x06, 0, 39)}));
    before = ReadFileBytes(image);
  }

  // veldor refused the disk with one line that says who holds it.
  void ExpectRefused(TTerminal& t, const std::string& holder) {
    EXPECT_EQ(t.WaitForExit(), 2) << t.Dump();
    const std::string row = OnlyTextRow(t);
    EXPECT_EQ(row, "veldor: " + image + ": the disk is in use by " + holder +
                       "; nothing was read or written (end that program first, or give "
                       "--lock=no)");
    EXPECT_FALSE(t.UsedAlternateScreen());
    EXPECT_EQ(ReadFileBytes(image), before);
  }

  TTestDir dir;
  std::string image = dir.File("disk.img");
  std::vector<uint8_t> before;
};

TEST_F(TerminalDiskLock, AFlockOfAnotherProgramIsNamed) {
  // -o: sleep does not share the lock, so flock is its one holder whatever pids the two get.
  TBackground holder({"flock", "-o", "-x", image, "sleep", "60"});
  ASSERT_TRUE(WaitForLock(image, "FLOCK"));
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), image}, Wide()};
  ExpectRefused(t, "flock (pid " + std::to_string(holder.Pid()) + ")");
}

TEST_F(TerminalDiskLock, LockNoOpensADiskInUse) {
  TBackground holder({"flock", "-o", "-x", image, "sleep", "60"});
  ASSERT_TRUE(WaitForLock(image, "FLOCK"));
  TTerminal t{VeldorPath(), {"--lock=no", "--geometry", GeometryArgument(), image}};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
}

TEST_F(TerminalDiskLock, ASecondVeldorOnTheSameDiskIsRefused) {
  TTerminal first{VeldorPath(), {"--geometry", GeometryArgument(), image}};
  ASSERT_TRUE(first.WaitForText("Boottable")) << first.Dump();
  TTerminal second{VeldorPath(), {"--geometry", GeometryArgument(), image}, Wide()};
  EXPECT_EQ(second.WaitForExit(), 2) << second.Dump();
  const std::string row = OnlyTextRow(second);
  EXPECT_NE(row.find("the disk is in use by veldor (pid "), std::string::npos) << row;
  EXPECT_FALSE(second.UsedAlternateScreen());
  first.PressAlt('x');
  EXPECT_EQ(first.WaitForExit(), 0) << first.Dump();

  // Once the first has ended the disk is free again.
  ASSERT_TRUE(WaitForNoLock(image, "FLOCK"));
  TTerminal third{VeldorPath(), {"--geometry", GeometryArgument(), image}};
  ASSERT_TRUE(third.WaitForText("Boottable")) << third.Dump();
  third.PressAlt('x');
  EXPECT_EQ(third.WaitForExit(), 0) << third.Dump();
}

TEST_F(TerminalDiskLock, AQemuRunningTheImageIsNamed) {
  if (::access("/usr/bin/qemu-system-i386", X_OK) != 0) GTEST_SKIP() << "no QEMU here";
  TBackground qemu(
      {"qemu-system-i386", "-display", "none", "-drive", "file=" + image + ",format=raw"});
  ASSERT_TRUE(WaitForLock(image, "OFDLCK", " 201 201")) << "QEMU did not lock the image";
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), image}, Wide()};
  ExpectRefused(t, "qemu-system-i386 (pid " + std::to_string(qemu.Pid()) +
                       "), which holds QEMU's image locks on it");
}

// A block device with a mounted file system is said at start; the program goes on.
TEST(TerminalMountedDisk, IsSaidAtStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
  TTestDir dir;
  const std::string image = dir.File("ext2.img");
  WriteFileBytes(image, std::vector<uint8_t>(4 << 20, 0));
  const std::string mountPoint = dir.File("m");
  Shell("mkdir " + mountPoint);
  if (!Shell("mkfs.ext2 -q -F " + image + " >/dev/null 2>&1 && echo ok").starts_with("ok"))
    GTEST_SKIP() << "no mkfs.ext2";
  TLoopDevice loop(image);
  const std::string& device = loop.Path();
  if (!loop.Attached()) GTEST_SKIP() << "no loop device available here";
  if (!Shell("mount " + device + " " + mountPoint + " 2>/dev/null && echo ok").starts_with("ok")) {
    GTEST_SKIP() << "cannot mount ext2 here";
  }
  {
    TTerminal t{VeldorPath(), {"--geometry", "8,16,63", device}};
    const bool said = t.WaitForText(device + " is in use:");
    const bool named = t.Contains("is mounted on");
    t.Press(TKey::Enter);
    const bool window = t.WaitForText("Boottable");
    t.PressAlt('x');
    const std::optional<int> code = t.WaitForExit();
    Shell("umount " + mountPoint);
    loop.Detach();
    EXPECT_TRUE(said) << t.Dump();
    EXPECT_TRUE(named) << t.Dump();
    EXPECT_TRUE(window) << t.Dump();
    EXPECT_EQ(code, 0);
  }
}

}  // namespace
}  // namespace veldor::e2e

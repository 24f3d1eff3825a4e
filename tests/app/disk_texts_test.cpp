// veldor's English for the disk layer's values.
#include "app/disk_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace veldor {
namespace {

TEST(DescribeHolder, SaysWhatIsKnown) {
  EXPECT_EQ(DescribeHolder({false, 42, "sfdisk"}), "sfdisk (pid 42)");
  EXPECT_EQ(DescribeHolder({false, 0, ""}), "another program");
  EXPECT_EQ(DescribeHolder({true, 0, ""}), "a program, which holds QEMU's image locks on it");
  EXPECT_EQ(DescribeHolder({true, 7, ""}),
            "a program (pid 7), which holds QEMU's image locks on it");
}

// The kernel's refusal to reread a block device's table is a warning that names the device and
// the reason; a reread that went through says nothing.
TEST(KernelRereadText, NamesTheDeviceAndTheReasonOfARefusal) {
  EXPECT_EQ(KernelRereadText("/dev/sdb", 0), "");
  EXPECT_EQ(KernelRereadText("/dev/sdb", EBUSY),
            "the kernel could not reread the partition table of /dev/sdb (Device or resource "
            "busy); it takes effect after a reboot");
}

// Each partition in use is named with its mount point or as swap, in one line with the warning.
TEST(PartitionsInUseNotice, NamesEachPartitionInUse) {
  EXPECT_EQ(PartitionsInUseNotice("/dev/sdb", {}), "");
  EXPECT_EQ(PartitionsInUseNotice("/dev/sdb", {{"/dev/sdb1", "/mnt/data"}, {"/dev/sdb2", ""}}),
            "/dev/sdb is in use: /dev/sdb1 is mounted on /mnt/data, /dev/sdb2 is swap. Changing "
            "the entry of a partition in use can destroy its data, and the kernel keeps its old "
            "table until the partitions are no longer in use.");
}

TDiskOpenError Problem(TDiskProblem problem) {
  TDiskOpenError e;
  e.Problem = problem;
  return e;
}

TEST(DiskOpenErrorText, OneLineStartingWithTheDisk) {
  struct TCase {
    TDiskOpenError Error;
    std::string Text;
  };
  TDiskOpenError missing = Problem(TDiskProblem::CannotOpen);
  missing.Errno = ENOENT;
  TDiskOpenError size = Problem(TDiskProblem::SizeNotWholeSectors);
  size.Size = 1000;
  TDiskOpenError held = Problem(TDiskProblem::InUse);
  held.Holder = {false, 42, "sfdisk"};
  TDiskOpenError guessed = Problem(TDiskProblem::UnusableGeometry);
  guessed.Geometry = {0, 16, 63};
  TDiskOpenError given = guessed;
  given.GeometryGiven = true;
  const TCase cases[] = {
      {missing, "d.img: cannot open the disk: No such file or directory"},
      {Problem(TDiskProblem::Empty), "d.img: the disk is empty"},
      {size, "d.img: the size (1000 bytes) is not a multiple of 512 bytes"},
      {held,
       "d.img: the disk is in use by sfdisk (pid 42); nothing was read or written (end that "
       "program first, or give --lock=no)"},
      {guessed,
       "d.img: the geometry has 0 cylinders (guessed from the size; give one with --geometry "
       "C,H,S)"},
      {given, "d.img: the geometry has 0 cylinders"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DiskOpenErrorText("d.img", c.Error), c.Text);
}

// Every way the VHD reader and the container check refuse a disk has its own line, and none is
// the general one for a value without a known fault.
TEST(DiskOpenErrorText, NamesEachVhdFaultAndEachRefusedFormat) {
  std::set<std::string> texts = {
      DiskOpenErrorText("d.img", Problem(TDiskProblem::VhdUnusable)),
      DiskOpenErrorText("d.img", Problem(TDiskProblem::ContainerRefused))};
  for (int f = 1; f <= static_cast<int>(kLastVhdFault); ++f) {
    TDiskOpenError e = Problem(TDiskProblem::VhdUnusable);
    e.Vhd = {static_cast<TVhdFault>(f), 1000};
    const std::string text = DiskOpenErrorText("d.img", e);
    EXPECT_TRUE(texts.insert(text).second) << "said twice: " << text;
    EXPECT_EQ(text.rfind("d.img: ", 0), 0u) << text;
  }
  for (int f = 1; f <= static_cast<int>(kLastRefusedFormat); ++f) {
    TDiskOpenError e = Problem(TDiskProblem::ContainerRefused);
    e.Container = static_cast<TRefusedFormat>(f);
    const std::string text = DiskOpenErrorText("d.img", e);
    EXPECT_TRUE(texts.insert(text).second) << "said twice: " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
  TDiskOpenError block = Problem(TDiskProblem::VhdUnusable);
  block.Vhd = {TVhdFault::BlockOutside, 12};
  EXPECT_EQ(DiskOpenErrorText("d.vhd", block),
            "d.vhd: block 12 of the VHD image lies outside the file");
}

}  // namespace
}  // namespace veldor

// veldor's English for the disk layer's values.
#include "app/disk_texts.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace veldor {
namespace {

TEST(DescribeHolder, SaysWhatIsKnown) {
  EXPECT_EQ(DescribeHolder({false, 42, "sfdisk"}), "sfdisk (pid 42)");
  EXPECT_EQ(DescribeHolder({false, 0, ""}), "another program");
  EXPECT_EQ(DescribeHolder({true, 0, ""}), "a program, which holds QEMU's image locks on it");
  EXPECT_EQ(DescribeHolder({true, 7, ""}),
            "a program (pid 7), which holds QEMU's image locks on it");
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

}  // namespace
}  // namespace veldor

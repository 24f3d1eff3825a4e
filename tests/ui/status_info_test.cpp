// The disk as the status line names it.
#include "ui/status_info.h"

#include <gtest/gtest.h>

namespace veldor::ui {
namespace {

TDriveGeometry Geometry(int cylinders, int heads, int sectors) {
  TDriveGeometry g;
  g.MaxCylinder = static_cast<decltype(g.MaxCylinder)>(cylinders - 1);
  g.MaxHead = static_cast<decltype(g.MaxHead)>(heads - 1);
  g.SectorsPerTrack = static_cast<decltype(g.SectorsPerTrack)>(sectors);
  return g;
}

TEST(StatusInfo, NameSizeGeometryAndReadOnly) {
  EXPECT_EQ(StatusInfo("disk.img", 80640, Geometry(80, 16, 63), false, 66),
            L"disk.img  39 MB  CHS 80,16,63");
  EXPECT_EQ(StatusInfo("/dev/sdb", 1000, Geometry(1, 16, 63), true, 66),
            L"/dev/sdb  500 KB  CHS 1,16,63  read-only");
}

TEST(StatusInfo, ALongNameLosesItsBeginningFirst) {
  const std::string name = "/a/very/long/folder/name/for/the/image/disk.img";
  const std::wstring info = StatusInfo(name, 80640, Geometry(80, 16, 63), true, 40);
  EXPECT_EQ(info.size(), 40u);
  // The name keeps the end of its path; the geometry gives way before it would shrink to
  // less than a file name.
  EXPECT_EQ(info, L".../the/image/disk.img  39 MB  read-only");
  EXPECT_EQ(StatusInfo(name, 80640, Geometry(80, 16, 63), false, 20), L".../disk.img  39 MB");
}

}  // namespace
}  // namespace veldor::ui

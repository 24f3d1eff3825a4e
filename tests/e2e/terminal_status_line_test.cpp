// The status line beside "Alt-X Exit": the disk's name, size and geometry, and read-only.
#include <gtest/gtest.h>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

TEST(TerminalStatusLine, SaysReadOnlyBesideTheDisk) {
  TScratchDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 1, 39)}));
  TTerminal t{VeldorPath(), {"--read-only", "--geometry", GeometryArgument(), image}};
  ASSERT_TRUE(t.WaitForText("read-only")) << t.Dump();
  EXPECT_NE(t.Row(24).find(image + "  39 MB  CHS 80,16,63  read-only"), std::string::npos)
      << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

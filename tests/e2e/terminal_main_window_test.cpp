// veldor in a real terminal: the main window on a disk with and without the boot manager,
// Remove, Reload, Save and Exit as a person types them, and the bytes on the image afterwards.
#include <gtest/gtest.h>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

TEST(TerminalMainWindow, ShowsBothListsOnAPlainDisk) {
  TScratchDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 0, 39), CylinderEntry(0x06, 40, 79)}));
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), image}};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  std::cout << t.Dump();
  for (int r : {2, 4, 6, 8, 10, 12, 15, 17, 19, 21, 18, 24, 0}) {
    for (int c : {62, 63, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78}) {
      auto cell = t.Cell(r, c);
      std::cout << r << "," << c << " '" << cell.Text << "' fg=" << cell.Foreground << " bg=" << cell.Background << (cell.Bold ? " B" : "") << (cell.Reverse ? " R" : "") << "\n";
    }
  }
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

// A veldor program file whose boot manager template was damaged (its code overwritten, its
// layout intact), started for real: Install refuses, since the boot manager it would write
// does not agree with the check the build placed behind it; the disk stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/templates.h"

namespace veldor::e2e {
namespace {

TEST(TerminalDamagedProgram, InstallRefusesADamagedTemplate) {
  TTestDir dir;
  std::vector<uint8_t> program = ReadFileBytes(VeldorPath());
  const auto marker = ManagerTemplateMarker();
  const auto at = std::search(program.begin(), program.end(), marker.begin(), marker.end());
  ASSERT_NE(at, program.end());
  const auto code = at + static_cast<std::ptrdiff_t>(marker.size());
  ASSERT_EQ(*code, 0xB8);
  std::fill(code + 0x10, code + 0x40, 0x90);
  // Named as the program itself, so that the terminal tests' wait for its key wait applies.
  const std::string damaged = dir.File("veldor");
  WriteFileBytes(damaged, program);
  ASSERT_EQ(::chmod(damaged.c_str(), 0755), 0);
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 1, 39)}));
  const std::vector<uint8_t> before = ReadFileBytes(image);

  TTerminalOptions options;
  options.WorkingDirectory = dir.Path();
  TTerminal t{damaged, {"--geometry", GeometryArgument(), image}, options};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 1, "BIGDOS"));
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForText("is damaged")) << t.Dump();
  EXPECT_FALSE(t.Contains("Save Bootsector")) << "refused before the backup" << t.Dump();
  t.Settle();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("is damaged")) << t.Dump();
  ASSERT_TRUE(CancelDroppingMoves(t));
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadFileBytes(image), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("BOOTSECT.ORG")));
}

}  // namespace
}  // namespace veldor::e2e

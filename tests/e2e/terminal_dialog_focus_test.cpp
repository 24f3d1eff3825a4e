// After a message box that a dialog shows while it stays open, the keyboard still works: in the
// dialog while it is open and in the main window once it has closed.
#include <gtest/gtest.h>

#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

TEST(TerminalDialogFocus, InstallAnsweredNoThenClosedLeavesTheMainWindowTheKeyboard) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 1, 39)}));
  const auto before = ReadTrackZeroBytes(image);
  TTerminalOptions options;
  options.WorkingDirectory = dir.Path();
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), image}, options};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();

  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 1, "BIGDOS"));  // the partition goes to the right
  t.PressAlt('o');                            // Ok: the file dialog, then the question
  ASSERT_TRUE(t.WaitForText("Save Bootsector")) << t.Dump();
  t.Settle();
  t.Press(TKey::Esc);  // no backup after all
  ASSERT_TRUE(t.WaitForText("Activate Boot-Manager now?")) << t.Dump();
  t.Settle();
  t.Type("n");
  ASSERT_TRUE(t.WaitForTextGone("Activate Boot-Manager now?")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(t.Contains("Original boottable")) << "the dialog stays open" << t.Dump();

  // The dialog takes the key (it asks whether to drop the partition moved) and closes.
  ASSERT_TRUE(CancelDroppingMoves(t));
  t.PressAlt('x');  // and so does the main window afterwards
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadTrackZeroBytes(image), before);
}

}  // namespace
}  // namespace veldor::e2e

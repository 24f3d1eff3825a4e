// The disk under a name veldor writes by, in a real terminal: named as Install's backup file
// (the disk itself, or another name of it), and replaced under its own name while veldor runs.
// Neither the disk nor the file now under its name is written; veldor says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/e2e/support/input_fields.h"
#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

class TerminalDiskAsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteImage(Image(), InstalledDisk({{CylinderEntry(0x06, 1, 19), "DOS"},
                                       {CylinderEntry(0x83, 20, 39), "Linux"}},
                                      {}));
    before_ = ReadFileBytes(Image());
  }
  std::string Image() const { return dir_.File("disk.img"); }
  std::unique_ptr<TTerminal> Start() { return StartVeldorIn(dir_.Path(), Image(), " AS DOS", 120); }

  TTestDir dir_;
  std::vector<uint8_t> before_;
};

TEST_F(TerminalDiskAsFile, TheDiskAsTheBackupOfInstallIsRefused) {
  WriteImage(Image(), PlainDisk({CylinderEntry(0x06, 1, 39)}));
  before_ = ReadFileBytes(Image());
  ASSERT_EQ(::link(Image().c_str(), dir_.File("same.img").c_str()), 0);
  ASSERT_EQ(::symlink("disk.img", dir_.File("link.img").c_str()), 0);
  TTerminalOptions options;
  options.WorkingDirectory = dir_.Path();
  options.Cols = 120;
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), Image()}, options};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 1, "BIGDOS"));
  for (const std::string& name :
       std::vector<std::string>{"disk.img", "same.img", "link.img", Image()}) {
    SCOPED_TRACE(name);
    t.PressAlt('o');
    ASSERT_TRUE(t.WaitForText("Save Bootsector")) << t.Dump();
    t.Settle();
    Retype(t, name, 12);  // the proposed BOOTSECT.ORG
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForText("is the disk this")) << t.Dump();
    EXPECT_FALSE(t.Contains("Replace it")) << t.Dump();
    t.Settle();
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForTextGone("is the disk this")) << t.Dump();
    EXPECT_TRUE(t.Contains("Original boottable")) << "the dialog stays open" << t.Dump();
    EXPECT_EQ(ReadFileBytes(Image()), before_);
  }
  ASSERT_TRUE(CancelDroppingMoves(t));
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadFileBytes(Image()), before_);
}

// `mv copy.img disk.img` while veldor runs: Save would have gone into the old file, which no
// name leads to any more.
TEST_F(TerminalDiskAsFile, SaveAfterTheDiskWasReplacedUnderItsNameWritesNothing) {
  // A second name keeps the opened file reachable, to see that it stays as it was.
  ASSERT_EQ(::link(Image().c_str(), dir_.File("opened.img").c_str()), 0);
  WriteImage(dir_.File("copy.img"), PlainDisk({CylinderEntry(0x07, 1, 39)}));
  const std::vector<uint8_t> copy = ReadFileBytes(dir_.File("copy.img"));
  auto t = Start();
  ASSERT_TRUE(RemoveFocusedEntry(*t));
  ASSERT_TRUE(t->WaitForTextGone(" AS DOS")) << t->Dump();
  t->Settle();
  ASSERT_EQ(std::rename(dir_.File("copy.img").c_str(), Image().c_str()), 0);
  t->PressAlt('s');
  ASSERT_TRUE(t->WaitForText("no longer leads")) << t->Dump();
  t->Settle();
  EXPECT_EQ(ReadFileBytes(Image()), copy);
  EXPECT_EQ(ReadFileBytes(dir_.File("opened.img")), before_);
  t->Press(TKey::Enter);
  ASSERT_TRUE(t->WaitForTextGone("no longer leads")) << t->Dump();
  // The removal was not saved: Exit asks before it drops it.
  t->PressAlt('x');
  EXPECT_TRUE(TVeldorSession::AnswerDropAndExit(*t));
  EXPECT_EQ(ReadFileBytes(Image()), copy);
  EXPECT_EQ(ReadFileBytes(dir_.File("opened.img")), before_);
}

}  // namespace
}  // namespace veldor::e2e

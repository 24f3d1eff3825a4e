// The message boxes and the file dialog on the screen, through Deinstall, the command that
// asks with both: the name typed or proposed in the file dialog is the file that is read.
#include <gtest/gtest.h>

#include "tests/e2e/support/deinstall_dialog.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

class TerminalPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("disk.img");
    WriteImage(image_, InstalledDisk({{CylinderEntry(0x06, 0, 39), "DOS"}}, {}));
    saved_.assign(512, 0);
    saved_[0] = 0xEB;
    saved_[510] = 0x55;
    saved_[511] = 0xAA;
  }

  std::unique_ptr<TTerminal> Start() { return StartVeldorIn(dir_.Path(), image_, "BIGDOS AS DOS"); }

  // The saved sector written back, the rest of track 0 cleared.
  void ConfirmAndEnd(TTerminal& t) {
    ASSERT_TRUE(WriteSavedSectorAndEnd(t));
    const auto track0 = ReadTrackZeroBytes(image_);
    EXPECT_TRUE(std::equal(saved_.begin(), saved_.end(), track0.begin()));
    EXPECT_TRUE(std::all_of(track0.begin() + 512, track0.end(), [](uint8_t b) { return b == 0; }));
  }

  TTestDir dir_;
  std::string image_;
  std::vector<uint8_t> saved_;
};

TEST_F(TerminalPrompts, TheProposedNameIsAFileOfTheWorkingDirectory) {
  WriteFileBytes(dir_.File("BOOTSECT.ORG"), saved_);
  auto t = Start();
  ASSERT_TRUE(OpenDeinstallFileDialog(*t));
  EXPECT_TRUE(t->Contains("BOOTSECT.ORG")) << t->Dump();
  t->Press(TKey::Enter);
  ConfirmAndEnd(*t);
}

TEST_F(TerminalPrompts, ATypedNameIsTheFileThatIsRead) {
  // The proposed file exists too but holds no boot sector: only the typed name may be read.
  WriteFileBytes(dir_.File("BOOTSECT.ORG"), std::vector<uint8_t>(512, 0));
  WriteFileBytes(dir_.File("saved.bin"), saved_);
  auto t = Start();
  ASSERT_TRUE(OpenDeinstallFileDialog(*t));
  for (int i = 0; i < 12; ++i) t->Press(TKey::Backspace);  // the proposed name
  t->Type("saved.bin");
  t->Press(TKey::Enter);
  ConfirmAndEnd(*t);
}

TEST_F(TerminalPrompts, CancelInTheFileDialogWritesNothing) {
  WriteFileBytes(dir_.File("BOOTSECT.ORG"), saved_);
  const auto before = ReadTrackZeroBytes(image_);
  auto t = Start();
  ASSERT_TRUE(OpenDeinstallFileDialog(*t));
  t->Press(TKey::Esc);
  ASSERT_TRUE(t->WaitForTextGone("Enter name of saved bootsector")) << t->Dump();
  EXPECT_TRUE(t->Running());
  t->PressAlt('x');
  EXPECT_EQ(t->WaitForExit(), 0) << t->Dump();
  EXPECT_EQ(ReadTrackZeroBytes(image_), before);
}

}  // namespace
}  // namespace veldor::e2e

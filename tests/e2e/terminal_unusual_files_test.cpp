// Names in veldor's file dialogs that lead to a FIFO, in a real terminal: veldor once blocked
// in open() there, and Esc and Alt-X did nothing. Now it asks, never waits, and keeps working.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/support/deinstall_dialog.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

class TerminalSpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("disk.img");
    WriteImage(image_, InstalledDisk({{CylinderEntry(0x06, 0, 39), "DOS"}}, {}));
    before_ = ReadTrackZeroBytes(image_);
    ASSERT_EQ(::mkfifo(dir_.File("BOOTSECT.ORG").c_str(), 0644), 0);
  }

  std::unique_ptr<TTerminal> Start() {
    return StartVeldorIn(dir_.Path(), image_, "BIGDOS AS DOS", 120);
  }

  // Deinstall with the proposed name, up to the question about the FIFO.
  void DeinstallUpToTheQuestion(TTerminal& t) {
    ASSERT_TRUE(OpenDeinstallFileDialog(t));
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForText("FIFO")) << t.Dump();
  }

  void ExpectStillWorkingAndEnd(TTerminal& t) {
    EXPECT_TRUE(t.Running());
    t.PressAlt('x');
    EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
    EXPECT_EQ(ReadTrackZeroBytes(image_), before_);
  }

  TTestDir dir_;
  std::string image_;
  std::vector<uint8_t> before_;
};

TEST_F(TerminalSpecialFiles, EscAtTheQuestionAboutAFifoWritesNothing) {
  auto t = Start();
  DeinstallUpToTheQuestion(*t);
  t->Press(TKey::Esc);
  ASSERT_TRUE(t->WaitForTextGone("FIFO")) << t->Dump();
  ExpectStillWorkingAndEnd(*t);
}

TEST_F(TerminalSpecialFiles, YesToAFifoNobodyWritesToFindsNoBootSector) {
  auto t = Start();
  DeinstallUpToTheQuestion(*t);
  t->Type("y");
  ASSERT_TRUE(DismissMessage(*t, "This is not a valid bootsector!"));
  ExpectStillWorkingAndEnd(*t);
}

}  // namespace
}  // namespace veldor::e2e

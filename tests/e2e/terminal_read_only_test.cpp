// A disk open for reading only, in the terminal: with -r, and for a file the user may not
// write (run as nobody when the suite runs as root, since root may write any file). Save,
// Install and DeInstall say so and the image keeps every byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/loop_device.h"
#include "tests/support/unprivileged.h"

namespace veldor::e2e {
namespace {

namespace fs = std::filesystem;

TTestDisk OneEntry() {
  const TPartitionEntry dos = CylinderEntry(0x06, 0, 39);
  return InstalledDisk({{dos, "DOS 6.22"}}, {dos});
}

// The text inside the message box (the frame right of column 5; the lists' frames lie left
// of it), rows joined and each run of blanks made one, so that a message reads as one text
// wherever the box wrapped it.
std::string MessageText(const TTerminal& t) {
  const std::string corner = "\xE2\x94\x8C", right = "\xE2\x94\x90", bottom = "\xE2\x94\x94";
  for (int r = 0; r < t.Rows(); ++r) {
    for (int left = 6; left < t.Cols(); ++left) {
      if (t.Text(r, left, 1) != corner) continue;
      int width = 1;
      while (left + width < t.Cols() && t.Text(r, left + width, 1) != right) ++width;
      std::string text;
      for (int row = r + 1; row < t.Rows() && t.Text(row, left, 1) != bottom; ++row)
        text += t.Text(row, left + 1, width - 1) + " ";
      std::string collapsed;
      for (char c : text)
        if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
      return collapsed;
    }
  }
  return {};
}

// Presses a button's hot key and waits for the read-only message; closes it with Enter.
::testing::AssertionResult RefusedWith(TTerminal& t, char hotKey, std::string_view says) {
  t.PressAlt(hotKey);
  if (!t.WaitForText("is read-only"))
    return ::testing::AssertionFailure() << "no read-only message:" << t.Dump();
  t.Settle();
  const std::string text = MessageText(t);
  const std::string screen = t.Dump();
  t.Press(TKey::Enter);
  if (text.find(says) == std::string::npos)
    return ::testing::AssertionFailure()
           << "no \"" << says << "\" in \"" << text << "\":" << screen;
  if (!t.WaitForTextGone("is read-only"))
    return ::testing::AssertionFailure() << "the message stays:" << t.Dump();
  return ::testing::AssertionSuccess();
}

TEST(TerminalReadOnly, ReadOnlyOptionRefusesSaveInstallAndDeinstall) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, OneEntry());
  const std::vector<uint8_t> before = ReadFileBytes(image);
  TTerminal t{VeldorPath(), {"-r", "--geometry", GeometryArgument(), image}};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  // Whoever asked for read-only is not told again at start in a message; the status line
  // says it all the time.
  EXPECT_FALSE(t.Contains("is read-only")) << t.Dump();
  EXPECT_FALSE(t.Contains("open read-only")) << t.Dump();
  EXPECT_NE(t.Row(24).find("read-only"), std::string::npos) << t.Dump();
  EXPECT_TRUE(RefusedWith(t, 's', "Save writes nothing."));
  EXPECT_TRUE(RefusedWith(t, 'i', "cannot be installed."));
  EXPECT_TRUE(RefusedWith(t, 't', "cannot be removed."));
  EXPECT_TRUE(t.Contains("DOS 6.22")) << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadFileBytes(image), before);
}

TEST(TerminalReadOnly, AnUnwritableDiskIsAnnouncedAtStartAndNeverWritten) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, OneEntry());
  const std::vector<uint8_t> before = ReadFileBytes(image);
  fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string program = VeldorPath();
  std::vector<std::string> args = {"--geometry", GeometryArgument(), image};
  if (geteuid() == 0) {
    // nobody may read the image but not write it; the program is copied where nobody reaches
    // it, wherever the build folder lies.
    std::string error;
    const std::string copy = testing::ProgramForUnprivilegedUser(VeldorPath(), dir.Path(), error);
    ASSERT_FALSE(copy.empty()) << error;
    if (const std::string why = testing::UnreachableForUnprivilegedUser(copy); !why.empty())
      GTEST_SKIP() << why;
    args.insert(args.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy});
    program = "/usr/bin/setpriv";
  }
  TTerminalOptions options;
  options.WorkingDirectory = dir.Path();
  TTerminal t{program, args, options};
  ASSERT_TRUE(t.WaitForText("cannot be opened")) << t.Dump();
  t.Settle();
  EXPECT_NE(MessageText(t).find("disk.img cannot be opened for writing and is open read-only"),
            std::string::npos)
      << t.Dump();
  EXPECT_TRUE(t.Contains("disk.img")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("cannot be opened")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  // And the status line goes on saying it.
  EXPECT_NE(t.Row(t.Rows() - 1).find("read-only"), std::string::npos) << t.Dump();
  EXPECT_TRUE(RefusedWith(t, 's', "Save writes nothing."));
  EXPECT_TRUE(RefusedWith(t, 'i', "cannot be installed."));
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  EXPECT_EQ(ReadFileBytes(image), before);
}

// A write-protected device (a read-only loop device) opens read-only by itself and says so.
TEST(TerminalReadOnly, AWriteProtectedDeviceIsAnnouncedAndNeverWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, OneEntry());
  const std::vector<uint8_t> before = ReadFileBytes(image);
  veldor::testing::TLoopDevice loop(image, "-r");
  const std::string& device = loop.Path();
  if (!loop.Attached()) GTEST_SKIP() << "no loop device available here";
  {
    TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), device}};
    EXPECT_TRUE(t.WaitForText("cannot be opened")) << t.Dump();
    t.Settle();
    EXPECT_NE(MessageText(t).find(device + " cannot be opened for writing and is open read-only"),
              std::string::npos)
        << t.Dump();
    t.Press(TKey::Enter);
    EXPECT_TRUE(t.WaitForTextGone("cannot be opened")) << t.Dump();
    EXPECT_TRUE(RefusedWith(t, 's', "Save writes nothing."));
    t.PressAlt('x');
    EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  }
  loop.Detach();
  EXPECT_EQ(ReadFileBytes(image), before);
}

}  // namespace
}  // namespace veldor::e2e

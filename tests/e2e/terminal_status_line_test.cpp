// The status line in a real terminal: beside its Exit item it names the disk, its size and the
// geometry in use, and says when the disk is read-only; a long name is shortened from its front.
// The rows above it are the same whatever it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TTestDisk OneEntry() {
  const TPartitionEntry dos = CylinderEntry(0x06, 0, 39);
  return InstalledDisk({{dos, "DOS 6.22"}}, {dos});
}

// veldor on the image, started in `folder` with the disk named as given; waits for the window.
struct TStarted {
  TStarted(const std::string& folder, const std::string& named, std::vector<std::string> options,
           int cols = 80) {
    TTerminalOptions o;
    o.WorkingDirectory = folder;
    o.Cols = cols;
    options.insert(options.end(), {"--geometry", GeometryArgument(), named});
    terminal = std::make_unique<TTerminal>(VeldorPath(), options, o);
  }
  ::testing::AssertionResult Ready() {
    if (!terminal->WaitForText("DOS 6.22") || !terminal->WaitForText("Alt-X Exit"))
      return ::testing::AssertionFailure() << terminal->Dump();
    terminal->Settle();
    return ::testing::AssertionSuccess();
  }
  std::string StatusLine() const { return terminal->Row(terminal->Rows() - 1); }
  std::unique_ptr<TTerminal> terminal;
};

TEST(TerminalStatusLine, NamesTheDiskItsSizeAndGeometryBesideExit) {
  TTestDir dir;
  WriteImage(dir.File("disk.img"), OneEntry());
  TStarted s{dir.Path(), "disk.img", {}};
  ASSERT_TRUE(s.Ready());
  const std::string line = s.StatusLine();
  const std::string info = "disk.img  39 MB  CHS 80,16,63";
  // Right-aligned, one blank column at the right edge; the Exit and Help items where they
  // always are, then the keys of the focused button.
  const std::string items = " Alt-X Exit  F1 Help  Space press, Tab next";
  EXPECT_EQ(line, items + std::string(80 - items.size() - info.size() - 1, ' ') + info + " ")
      << s.terminal->Dump();
  EXPECT_EQ(line.find("read-only"), std::string::npos);
  s.terminal->PressAlt('x');
  EXPECT_EQ(s.terminal->WaitForExit(), 0) << s.terminal->Dump();
}

TEST(TerminalStatusLine, ALongNameKeepsTheEndOfItsPathAndReadOnlyIsSaid) {
  TTestDir dir;
  const std::string folder = dir.File("machines/retro-pc-with-a-long-name/images");
  std::filesystem::create_directories(folder);
  const std::string image = folder + "/disk.img";
  WriteImage(image, OneEntry());
  WriteImage(dir.File("disk.img"), OneEntry());
  const std::string rest = "  39 MB  CHS 80,16,63  read-only";

  TStarted shortName{dir.Path(), "disk.img", {}};
  ASSERT_TRUE(shortName.Ready());
  TStarted longName{dir.Path(), image, {"-r"}};
  ASSERT_TRUE(longName.Ready());
  const std::string line = TrimRight(longName.StatusLine());
  ASSERT_TRUE(EndsWith(line, rest)) << longName.terminal->Dump();
  EXPECT_EQ(line.size(), 79u) << "it ends one column before the edge";
  // The name: "..." and the end of the path, from a folder boundary.
  const size_t from = line.find("...");
  ASSERT_NE(from, std::string::npos) << line;
  const std::string shown = line.substr(from + 3, line.size() - rest.size() - from - 3);
  EXPECT_TRUE(EndsWith(image, shown)) << shown;
  EXPECT_EQ(shown.front(), '/') << shown;
  EXPECT_TRUE(EndsWith(shown, "/images/disk.img")) << shown;
  EXPECT_EQ(line.substr(0, 13), " Alt-X Exit  ");

  // Nothing above the status line moved: the two screens differ in their last row only.
  for (int row = 0; row + 1 < 25; ++row)
    EXPECT_EQ(longName.terminal->Row(row), shortName.terminal->Row(row)) << row;
  EXPECT_NE(longName.StatusLine(), shortName.StatusLine());

  // A wider terminal has room for the whole name.
  TStarted wide{dir.Path(), image, {"-r"}, 132};
  ASSERT_TRUE(wide.Ready());
  const int room = 132 - 23 - static_cast<int>(rest.size());
  if (static_cast<int>(image.size()) <= room)
    EXPECT_TRUE(EndsWith(TrimRight(wide.StatusLine()), image + rest)) << wide.terminal->Dump();
  else
    EXPECT_NE(wide.StatusLine().find("..."), std::string::npos) << wide.terminal->Dump();

  for (TStarted* s : {&shortName, &longName, &wide}) {
    s->terminal->PressAlt('x');
    EXPECT_EQ(s->terminal->WaitForExit(), 0) << s->terminal->Dump();
  }
}

TEST(TerminalStatusLine, SaysReadOnlyBesideTheDisk) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 1, 39)}));
  // Wide enough for the whole path of the scratch folder beside the two items.
  TTerminalOptions wide;
  wide.Cols = 100;
  TTerminal t{VeldorPath(), {"--read-only", "--geometry", GeometryArgument(), image}, wide};
  ASSERT_TRUE(t.WaitForText("read-only")) << t.Dump();
  EXPECT_NE(t.Row(24).find(image + "  39 MB  CHS 80,16,63  read-only"), std::string::npos)
      << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

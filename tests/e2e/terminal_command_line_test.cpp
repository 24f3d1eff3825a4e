// veldor's command line in a real terminal: bad input gives one line on standard error and
// exit code 2 before the screen changes; --help and --version print and end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/vhd_footer.h"

namespace veldor::e2e {
namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows that hold text.
std::vector<std::string> TextRows(const TTerminal& t) {
  std::vector<std::string> rows;
  for (const std::string& r : t.Screen())
    if (!TrimRight(r).empty()) rows.push_back(TrimRight(r));
  return rows;
}

TEST(TerminalCommandLine, BadInputGivesOneLineAndExitCode2BeforeTheScreenChanges) {
  TTestDir dir;
  const std::string good = dir.File("good.img");
  WriteImage(good, PlainDisk({CylinderEntry(0x06, 0, 39)}));
  const auto goodBytes = ReadTrackZeroBytes(good);
  const std::string empty = dir.File("empty.img");
  WriteFileBytes(empty, {});
  const std::string odd = dir.File("odd.img");
  WriteFileBytes(odd, std::vector<uint8_t>(1000, 0));
  const std::string tiny = dir.File("tiny.img");  // too small for any guessed geometry
  WriteFileBytes(tiny, std::vector<uint8_t>(512 * 4, 0));
  // A qcow2 header under a name that does not say so; its bytes must stay as they are.
  const std::string qcow = dir.File("pc.img");
  std::vector<uint8_t> qcowBytes(512 * 8, 0);
  const uint8_t magic[] = {0x51, 0x46, 0x49, 0xFB, 0x00, 0x00, 0x00, 0x03};
  std::copy(std::begin(magic), std::end(magic), qcowBytes.begin());
  WriteFileBytes(qcow, qcowBytes);
  // VHD images the reader refuses: a footer whose checksum is wrong, a differencing image, and a
  // dynamic image cut off before its footer (only the copy at the start is left).
  const std::vector<uint8_t> sectors(512 * 8, 0);
  std::vector<uint8_t> badSumBytes = testing::FixedVhd(sectors, {1, 1, 8});
  badSumBytes[sectors.size() + 40] ^= 1;
  const std::vector<uint8_t> differencing =
      testing::VhdFooter(sectors.size(), kVhdDifferencing, {1, 1, 8});
  std::vector<uint8_t> childBytes = sectors;
  childBytes.insert(childBytes.end(), differencing.begin(), differencing.end());
  std::vector<uint8_t> cutBytes = sectors;
  std::copy(differencing.begin(), differencing.end(), cutBytes.begin());
  const std::string badSum = dir.File("sum.vhd"), child = dir.File("child.vhd"),
                    cut = dir.File("cut.vhd");
  WriteFileBytes(badSum, badSumBytes);
  WriteFileBytes(child, childBytes);
  WriteFileBytes(cut, cutBytes);

  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  const TCase cases[] = {
      {{}, "no DISK named"},
      {{dir.File("missing.img")}, "cannot open the disk"},
      {{empty}, "the disk is empty"},
      {{odd}, "not a multiple of 512"},
      {{tiny}, "--geometry C,H,S"},
      {{"--geometry", "0,16,63", good}, "0 cylinders"},
      {{"--geometry", "80,16,64", good}, "at most 63"},
      {{"--geometry", "80x16x63", good}, "not of the form C,H,S"},
      {{"--geometry", "1000,16,63", good}, "but the disk holds only 80640"},
      {{"--geometry", "81,16,63", good}, "at most 80 cylinders"},
      {{qcow}, "this is a qcow2 image"},
      {{"--geometry", "80,16,63", qcow}, "qemu-img convert -O raw"},
      {{badSum}, "sum.vhd: the checksum of the VHD footer is wrong (the image is damaged)"},
      {{child}, "child.vhd: a differencing VHD image, whose unchanged sectors lie in its parent"},
      {{cut}, "cut.vhd: this is a VHD image whose footer at the end of the file is missing"},
      {{"--geometry"}, "--geometry needs a value"},
      {{"--bogus", good}, "unknown option --bogus"},
      {{good, good}, "only one DISK"},
  };
  for (const TCase& c : cases) {
    std::string joined;
    for (const auto& a : c.Args) joined += a + " ";
    SCOPED_TRACE(joined);
    // Wide enough that the line with the scratch folder's name does not wrap.
    TTerminalOptions wide;
    wide.Cols = 300;
    TTerminal t{VeldorPath(), c.Args, wide};
    EXPECT_EQ(t.WaitForExit(), 2) << t.Dump();
    const auto rows = TextRows(t);
    ASSERT_EQ(rows.size(), 1u) << t.Dump();
    EXPECT_EQ(rows[0].rfind("veldor: ", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find(c.Says), std::string::npos) << rows[0];
    EXPECT_FALSE(t.UsedAlternateScreen());
  }
  // The images named with the bad options are untouched.
  EXPECT_EQ(ReadTrackZeroBytes(good), goodBytes);
  EXPECT_EQ(ReadFileBytes(qcow), qcowBytes);
  EXPECT_EQ(ReadFileBytes(badSum), badSumBytes);
  EXPECT_EQ(ReadFileBytes(child), childBytes);
  EXPECT_EQ(ReadFileBytes(cut), cutBytes);
}

TEST(TerminalCommandLine, VersionAndHelpPrintAndEnd) {
  {
    TTerminal t{VeldorPath(), {"--version"}};
    EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
    EXPECT_EQ(TextRows(t), std::vector<std::string>{"veldor 1.60"}) << t.Dump();
    EXPECT_FALSE(t.UsedAlternateScreen());
  }
  {
    // --help wins over a disk and is never passed on to the toolkit (whose own help differs).
    TTestDir dir;
    const std::string image = dir.File("disk.img");
    WriteImage(image, PlainDisk({}));
    TTerminal t{VeldorPath(), {image, "--help"}};
    EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
    const auto rows = TextRows(t);
    ASSERT_FALSE(rows.empty()) << t.Dump();
    EXPECT_EQ(rows[0], "Usage: veldor [--geometry C,H,S] [-r|--read-only] [--lock[=MODE]] DISK");
    EXPECT_TRUE(t.Contains("--version")) << t.Dump();
    EXPECT_FALSE(t.UsedAlternateScreen());
  }
}

TEST(TerminalCommandLine, GeometryIsGuessedFromTheEntriesWhenNotGiven) {
  // The entries end on the test geometry's last head and sector, so veldor finds it without
  // --geometry and shows the same lines.
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 0, 39), CylinderEntry(0x04, 40, 79)}));
  TTerminal t{VeldorPath(), {image}};
  ASSERT_TRUE(t.WaitForText("20160 KB FAT 16")) << t.Dump();
  EXPECT_TRUE(t.UsedAlternateScreen());
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

namespace veldor::e2e {
namespace {

// Without a terminal the screen cannot start: one line and exit code 2, the disk untouched.
TEST(TerminalCommandLine, WithoutATerminalSaysSoAndEndsWithCode2) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 0, 39)}));
  const auto before = ReadTrackZeroBytes(image);
  const std::string errPath = dir.File("err");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    const std::string program = VeldorPath();
    const std::string geometry = GeometryArgument();
    execl(program.c_str(), program.c_str(), "--geometry", geometry.c_str(), image.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const auto bytes = ReadFileBytes(errPath);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "veldor: standard input and output must be a terminal\n");
  EXPECT_EQ(ReadTrackZeroBytes(image), before);
}

// A TERM the terminal database does not know: one line that names it, exit code 2, before
// the screen changes and with the disk untouched.
TEST(TerminalCommandLine, AnUnknownTerminalTypeIsNamedAndEndsWithCode2) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, PlainDisk({CylinderEntry(0x06, 0, 39)}));
  const auto before = ReadTrackZeroBytes(image);
  TTerminalOptions options;
  options.Term = "xyz";
  options.Cols = 200;  // the line whole on one row
  TTerminal t{VeldorPath(), {"--geometry", GeometryArgument(), image}, options};
  ASSERT_EQ(t.WaitForExit(), 2) << t.Dump();
  t.Pump(100ms);
  const std::vector<std::string> rows = TextRows(t);
  ASSERT_EQ(rows.size(), 1u) << t.Dump();
  EXPECT_EQ(rows[0].rfind("veldor: TERM=xyz ", 0), 0u) << t.Dump();
  EXPECT_FALSE(t.UsedAlternateScreen());
  EXPECT_EQ(ReadTrackZeroBytes(image), before);
}

// A FIFO named as the disk, with nobody at its other end: every mode says what is wrong and
// ends at once (the listing with 1, the screen's start with 2) instead of waiting in the open.
TEST(TerminalCommandLine, AFifoAsTheDiskIsRefusedInEveryModeWithoutWaiting) {
  TTestDir dir;
  const std::string fifo = dir.File("disk.img");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct TMode {
    std::vector<std::string> Args;
    int Code;
  };
  const TMode modes[] = {
      {{"--list", fifo}, 2}, {{"--json", fifo}, 2}, {{"-r", fifo}, 2}, {{fifo}, 2}};
  for (const TMode& m : modes) {
    SCOPED_TRACE(m.Args.front());
    TTerminalOptions options;
    options.Cols = 200;
    TTerminal t{VeldorPath(), m.Args, options};
    ASSERT_EQ(t.WaitForExit(), m.Code) << "still waiting in the open" << t.Dump();
    t.Pump(100ms);
    const std::vector<std::string> rows = TextRows(t);
    ASSERT_EQ(rows.size(), 1u) << t.Dump();
    EXPECT_EQ(rows[0], "veldor: " + fifo + ": not a disk image file or a block device");
  }
}

}  // namespace
}  // namespace veldor::e2e

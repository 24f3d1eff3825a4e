// veldor's command line, parsed without starting anything.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

using TAction = TCommandLine::TAction;

std::optional<TCommandLine> Parse(std::vector<std::string> args, std::string& error) {
  return ParseCommandLine(args, error);
}

TEST(CommandLine, AcceptsADiskWithOrWithoutAGeometry) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Disk;
    std::optional<TGeometryCounts> Geometry;
  };
  const TCase cases[] = {
      {{"disk.img"}, "disk.img", std::nullopt},
      {{"--geometry", "80,16,63", "disk.img"}, "disk.img", TGeometryCounts{80, 16, 63}},
      {{"/dev/sdb", "--geometry", "1024,255,63"}, "/dev/sdb", TGeometryCounts{1024, 255, 63}},
      {{"--geometry=1,1,1", "d"}, "d", TGeometryCounts{1, 1, 1}},
      // More than 1024 cylinders, as QEMU's lcyls= names them for a disk beyond 8 GB.
      {{"--geometry", "1305,255,63", "big.img"}, "big.img", TGeometryCounts{1305, 255, 63}},
      {{"--", "-odd-name"}, "-odd-name", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Disk);
    std::string error;
    const auto line = Parse(c.Args, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Action, TAction::Run);
    EXPECT_EQ(line->DiskPath, c.Disk);
    EXPECT_EQ(line->Geometry, c.Geometry);
  }
}

TEST(CommandLine, RefusesBadInputWithOneLine) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  const TCase cases[] = {
      {{}, "no DISK named"},
      {{"--geometry", "80,16,63"}, "no DISK named"},
      {{"a.img", "b.img"}, "only one DISK can be named (a.img, b.img)"},
      {{"--geometry"}, "--geometry needs a value"},
      {{"--geometry", "80,16", "d"}, "not of the form C,H,S"},
      {{"--geometry", "80,16,x", "d"}, "three decimal counts"},
      {{"--geometry", "0,16,63", "d"}, "0 cylinders"},
      {{"--geometry", "80,0,63", "d"}, "0 heads"},
      {{"--geometry", "80,16,0", "d"}, "0 sectors per track"},
      {{"--geometry", "80,257,63", "d"}, "at most 256"},
      {{"--geometry", "80,16,64", "d"}, "at most 63"},
      {{"--geometry", "80,16,63", "--geometry", "80,16,63", "d"}, "more than once"},
      {{"-x", "d"}, "unknown option -x"},
      {{"--no-mouse", "d"}, "unknown option --no-mouse"},
      {{""}, "the DISK name is empty"},
      {{"--lock=maybe", "d"}, "--lock=maybe: the mode is yes, nonblock or no"},
      {{"--lock=", "d"}, "the mode is yes, nonblock or no"},
      {{"--lock=no", "--lock", "d"}, "--lock is given more than once"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    std::string error;
    EXPECT_FALSE(Parse(c.Args, error));
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(CommandLine, LockModesInUtilLinuxWords) {
  struct TCase {
    std::vector<std::string> Args;
    TLockMode Lock;
  };
  const TCase cases[] = {
      {{"d"}, TLockMode::NonBlocking},
      {{"--lock=nonblock", "d"}, TLockMode::NonBlocking},
      {{"--lock", "d"}, TLockMode::Wait},
      {{"d", "--lock=yes"}, TLockMode::Wait},
      {{"--lock=1", "d"}, TLockMode::Wait},
      {{"--lock=no", "d"}, TLockMode::None},
      {{"--lock=0", "--geometry", "2,2,16", "d"}, TLockMode::None},
  };
  for (const TCase& c : cases) {
    std::string error;
    const auto line = Parse(c.Args, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->DiskPath, "d");
    EXPECT_EQ(line->Lock, c.Lock) << c.Args[0];
  }
  std::string error;
  const auto named = Parse({"--", "--lock=no"}, error);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->DiskPath, "--lock=no");
  EXPECT_EQ(named->Lock, TLockMode::NonBlocking);
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
  struct TCase {
    std::vector<std::string> Args;
    TAction Action;
  };
  const TCase cases[] = {
      {{"--help"}, TAction::Help},
      {{"-h"}, TAction::Help},
      {{"disk.img", "--help"}, TAction::Help},
      {{"--bogus", "--help"}, TAction::Help},
      {{"--version"}, TAction::Version},
      {{"a", "b", "--version"}, TAction::Version},
  };
  for (const TCase& c : cases) {
    std::string error;
    const auto line = Parse(c.Args, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Action, c.Action);
  }
  // After "--" they are names.
  std::string error;
  const auto line = Parse({"--", "--help"}, error);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Action, TAction::Run);
  EXPECT_EQ(line->DiskPath, "--help");
}

TEST(CommandLine, HelpAndVersionTexts) {
  EXPECT_EQ(VersionText(), "veldor 1.60\n");
  const std::string usage = UsageText();
  EXPECT_EQ(
      usage.rfind("Usage: veldor [--geometry C,H,S] [-r|--read-only] [--lock[=MODE]] DISK\n", 0),
      0u);
  EXPECT_NE(usage.find("--lock[=MODE]     how DISK is kept"), std::string::npos);
  EXPECT_NE(usage.find("--version"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
  // It reads in an 80-column terminal without a line wrapping.
  size_t start = 0;
  for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

}  // namespace
}  // namespace veldor

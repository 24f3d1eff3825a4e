#include "update/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace veldor {
namespace {

using TAction = TUpdateCommandLine::TAction;

TUpdateCommandLine Parse(std::vector<std::string_view> args) {
  return ParseUpdateCommandLine(args);
}

TEST(UpdateCommandLine, RunWithDiskGeometryAndOldFileInAnyOrder) {
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {"--disk", "d.img", "--geometry", "1024,16,63", "C:/TOOLS/VELDOR.EXE"},
           {"C:/TOOLS/VELDOR.EXE", "--geometry=1024,16,63", "--disk=d.img"},
           {"--disk", "d.img", "--geometry", "1024,16,63", "--", "C:/TOOLS/VELDOR.EXE"}}) {
    const auto c = Parse(args);
    ASSERT_EQ(c.Action, TAction::Run) << c.Error;
    EXPECT_EQ(c.Disk, "d.img");
    ASSERT_TRUE(c.Geometry);
    EXPECT_EQ(*c.Geometry, (TGeometryCounts{1024, 16, 63}));
    EXPECT_EQ(c.OldProgramFile, "C:/TOOLS/VELDOR.EXE");
  }
  const auto plain = Parse({"--disk", "/dev/sdb", "OLD"});
  EXPECT_EQ(plain.Action, TAction::Run);
  EXPECT_FALSE(plain.Geometry);
  // After "--" a name may begin with a dash.
  EXPECT_EQ(Parse({"--disk", "d", "--", "--odd-name"}).OldProgramFile, "--odd-name");
  EXPECT_EQ(Parse({"--disk", "d", "-"}).OldProgramFile, "-");
}

// Not exactly one argument: the usage text, even when the disk is missing too.
TEST(UpdateCommandLine, WrongArgumentCountGivesTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {}, {"A", "B"}, {"--disk", "d"}, {"--disk", "d", "A", "B"}, {"A", "B", "C"}})
    EXPECT_EQ(Parse(args).Action, TAction::Usage) << args.size();
}

TEST(UpdateCommandLine, HelpAndVersionWin) {
  EXPECT_EQ(Parse({"--help"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"A", "B", "-h"}).Action, TAction::Help);
  EXPECT_EQ(Parse({"--version", "A"}).Action, TAction::Version);
}

TEST(UpdateCommandLine, LockModesInUtilLinuxWords) {
  EXPECT_EQ(Parse({"--disk", "d", "OLD"}).Lock, TLockMode::NonBlocking);
  EXPECT_EQ(Parse({"--disk", "d", "--lock=nonblock", "OLD"}).Lock, TLockMode::NonBlocking);
  EXPECT_EQ(Parse({"--lock=no", "--disk", "d", "OLD"}).Lock, TLockMode::None);
  EXPECT_EQ(Parse({"--disk", "d", "--lock=0", "OLD"}).Lock, TLockMode::None);
  EXPECT_EQ(Parse({"--disk", "d", "--lock=yes", "OLD"}).Lock, TLockMode::Wait);
  // --lock alone takes no value: the next argument stays the old program file.
  const auto alone = Parse({"--disk", "d", "--lock", "OLD"});
  EXPECT_EQ(alone.Action, TAction::Run) << alone.Error;
  EXPECT_EQ(alone.Lock, TLockMode::Wait);
  EXPECT_EQ(alone.OldProgramFile, "OLD");
}

struct TBadCall {
  std::vector<std::string_view> Args;
  const char* Says;
};

TEST(UpdateCommandLine, ErrorsSayWhatIsWrongInGerman) {
  const std::vector<TBadCall> calls = {
      {{"OLD"}, "Kein Datenträger angegeben"},
      {{"--disk", "d", "--bogus", "OLD"}, "Unbekannte Option \"--bogus\""},
      {{"OLD", "--disk"}, "Die Option --disk braucht einen Wert"},
      {{"--disk=", "OLD"}, "Die Option --disk braucht einen Wert"},
      {{"--disk", "a", "--disk", "b", "OLD"}, "mehr als einmal"},
      {{"--disk", "d", "--geometry", "1024x16x63", "OLD"}, "Ungültige Geometrie"},
      {{"--disk", "d", "--geometry", "1024,0,63", "OLD"}, "Unbrauchbare Geometrie"},
      {{"--disk", "d", "--geometry", "1,1,1", "--geometry", "1,1,1", "OLD"}, "mehr als einmal"},
      {{"--disk", "d", "--lock=maybe", "OLD"}, "Ungültige Sperrart bei --lock=maybe"},
      {{"--disk", "d", "--lock", "--lock=no", "OLD"}, "Die Option --lock ist mehr als einmal"},
  };
  for (const auto& call : calls) {
    const auto c = Parse(call.Args);
    EXPECT_EQ(c.Action, TAction::Error) << call.Says;
    EXPECT_NE(c.Error.find(call.Says), std::string::npos) << c.Error;
  }
}

}  // namespace
}  // namespace veldor

// The command line's read-only and listing modes.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace veldor {
namespace {

using TAction = TCommandLine::TAction;

TEST(CommandLineModes, ReadOnlyAndListingOptions) {
  struct TCase {
    std::vector<std::string> Args;
    TAction Action;
    bool ReadOnly;
    bool Json;
  };
  const TCase cases[] = {
      {{"d.img"}, TAction::Run, false, false},
      {{"-r", "d.img"}, TAction::Run, true, false},
      {{"d.img", "--read-only"}, TAction::Run, true, false},
      {{"--list", "d.img"}, TAction::List, false, false},
      {{"d.img", "--list", "--json"}, TAction::List, false, true},
      {{"--json", "d.img"}, TAction::List, false, true},
      {{"--json", "--list", "-r", "d.img"}, TAction::List, true, true},
      {{"--list", "--list", "d.img"}, TAction::List, false, false},
  };
  for (const TCase& c : cases) {
    std::string joined;
    for (const auto& a : c.Args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string error;
    const auto line = ParseCommandLine(c.Args, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Action, c.Action);
    EXPECT_EQ(line->ReadOnly, c.ReadOnly);
    EXPECT_EQ(line->Json, c.Json);
    EXPECT_EQ(line->DiskPath, "d.img");
  }
}

TEST(CommandLineModes, AfterTheEndOfOptionsTheyAreNames) {
  for (const char* name : {"-r", "--list", "--json", "--read-only"}) {
    SCOPED_TRACE(name);
    std::string error;
    const auto line = ParseCommandLine(std::vector<std::string>{"--", name}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Action, TAction::Run);
    EXPECT_FALSE(line->ReadOnly);
    EXPECT_EQ(line->DiskPath, name);
  }
}

TEST(CommandLineModes, ListingStillNeedsExactlyOneDisk) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Says;
  };
  const TCase cases[] = {
      {{"--list"}, "no DISK named"},
      {{"--json", "a.img", "b.img"}, "only one DISK"},
      {{"--list", "-rx", "a.img"}, "unknown option -rx"},
      {{"--lists", "a.img"}, "unknown option --lists"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.Args, error));
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
  }
}

TEST(CommandLineModes, HelpNamesTheNewOptions) {
  const std::string usage = UsageText();
  for (const char* option : {"-r, --read-only", "--list", "--json"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_NE(usage.find("Usage: veldor [--geometry C,H,S] [-r|--read-only] [--lock[=MODE]] DISK\n"
                       "       veldor --list [--json] [--geometry C,H,S] [--lock[=MODE]] DISK\n"),
            std::string::npos)
      << usage;
}

}  // namespace
}  // namespace veldor

#include "app/command_set.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(CommandSet, StartsEnabled) {
  const TCommandSet set;
  for (const TCommand c : {cmSave, cmReload, cmEdit, cmAdd, cmQuit}) EXPECT_TRUE(set.IsEnabled(c));
}

TEST(CommandSet, AssignSetsEachCommandNamedAndLeavesTheOthers) {
  TCommandSet set;
  set.Assign({{cmSave, false}, {cmReload, false}});
  EXPECT_FALSE(set.IsEnabled(cmSave));
  EXPECT_FALSE(set.IsEnabled(cmReload));
  EXPECT_TRUE(set.IsEnabled(cmEdit));
  set.Assign({{cmSave, true}});
  EXPECT_TRUE(set.IsEnabled(cmSave));
  EXPECT_FALSE(set.IsEnabled(cmReload));

  set.Assign({{cmAdd, false}});
  set.Assign({{cmAdd, true}, {cmSave, false}, {cmReload, false}, {cmEdit, true}});
  EXPECT_TRUE(set.IsEnabled(cmAdd));
  EXPECT_FALSE(set.IsEnabled(cmSave));
  EXPECT_FALSE(set.IsEnabled(cmReload));
  EXPECT_TRUE(set.IsEnabled(cmEdit));
  EXPECT_TRUE(set.IsEnabled(cmDummy)) << "commands not named stay as they were";
}

}  // namespace
}  // namespace veldor

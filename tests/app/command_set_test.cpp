#include "app/command_set.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(CommandSet, StartsEnabledAndTellsTheObserverOfEveryChange) {
  TCommandSet set;
  int changes = 0;
  set.SetObserver([&] { ++changes; });
  EXPECT_TRUE(set.IsEnabled(cmSave));
  set.DisableCommands({cmSave, cmReload});
  EXPECT_FALSE(set.IsEnabled(cmSave));
  EXPECT_FALSE(set.IsEnabled(cmReload));
  EXPECT_TRUE(set.IsEnabled(cmEdit));
  set.Enable(cmSave);
  EXPECT_TRUE(set.IsEnabled(cmSave));
  EXPECT_FALSE(set.IsEnabled(cmReload));
  EXPECT_EQ(changes, 2);
}

TEST(CommandSet, AssignSetsEachCommandAndTellsTheObserverOnce) {
  TCommandSet set;
  set.Disable(cmAdd);
  int changes = 0;
  set.SetObserver([&] { ++changes; });
  set.Assign({{cmAdd, true}, {cmSave, false}, {cmReload, false}, {cmEdit, true}});
  EXPECT_TRUE(set.IsEnabled(cmAdd));
  EXPECT_FALSE(set.IsEnabled(cmSave));
  EXPECT_FALSE(set.IsEnabled(cmReload));
  EXPECT_TRUE(set.IsEnabled(cmEdit));
  EXPECT_TRUE(set.IsEnabled(cmDummy)) << "commands not named stay as they were";
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace veldor

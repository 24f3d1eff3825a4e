/*
 * Checks that a fresh TCommandSet has its commands switched on, and that Assign changes just the
 * commands it is handed while the flags from earlier calls stay.
 */
#include "app/command_set.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(CommandSet, StartsEnabled) {
  const TCommandSet set;
  for (const TAction c :
       {TAction::Save, TAction::Reload, TAction::Edit, TAction::Add, TAction::Quit})
    EXPECT_TRUE(set.IsEnabled(c));
}

TEST(CommandSet, AssignSetsEachCommandNamedAndLeavesTheOthers) {
  TCommandSet set;
  set.Assign({{TAction::Save, false}, {TAction::Reload, false}});
  EXPECT_FALSE(set.IsEnabled(TAction::Save));
  EXPECT_FALSE(set.IsEnabled(TAction::Reload));
  EXPECT_TRUE(set.IsEnabled(TAction::Edit));
  set.Assign({{TAction::Save, true}});
  EXPECT_TRUE(set.IsEnabled(TAction::Save));
  EXPECT_FALSE(set.IsEnabled(TAction::Reload));

  // One call turns Add on and Save off and hands Reload and Edit the value they already hold, so
  // toggling instead of assigning would fail.
  set.Assign({{TAction::Add, false}});
  set.Assign({{TAction::Add, true},
              {TAction::Save, false},
              {TAction::Reload, false},
              {TAction::Edit, true}});
  EXPECT_TRUE(set.IsEnabled(TAction::Add));
  EXPECT_FALSE(set.IsEnabled(TAction::Save));
  EXPECT_FALSE(set.IsEnabled(TAction::Reload));
  EXPECT_TRUE(set.IsEnabled(TAction::Edit));
  EXPECT_TRUE(set.IsEnabled(TAction::Dummy)) << "commands not named stay as they were";
}

}  // namespace
}  // namespace veldor

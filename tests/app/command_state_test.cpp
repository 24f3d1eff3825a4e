// The enabled commands as a function of the program state, and the refresh step that reads
// track 0 for start-up, Reload and the install dialog's end.
#include "app/command_state.h"

#include <gtest/gtest.h>

#include "app/refresh.h"
#include "app/tables.h"
#include "tests/app/track_zero_fixture.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {
namespace {

// One row of the case table: a program state, and the commands that must be off in it. The vectors
// are compared whole, so Disabled has to be written in the order the helper lists commands, for
// example Reload before Save.
struct TStateCase {
  const char* Name;
  bool Installed;
  int Entries;
  bool SaveOffered;
  bool ReloadOffered;
  std::vector<TAction> Disabled;
};

class CommandStateTest : public ::testing::TestWithParam<TStateCase> {};

TEST_P(CommandStateTest, FollowFromTheState) {
  const TStateCase& c = GetParam();
  TProgramState state;
  state.Installed = c.Installed;
  // Empty rows do here, since the cases depend on how many entries there are and not on what they
  // hold. With Entries 0 the loop adds nothing.
  for (int k = 1; k <= c.Entries; ++k) state.Tables.AppendPrimaryRow({});
  state.SaveOffered = c.SaveOffered;
  state.ReloadOffered = c.ReloadOffered;
  // Whatever the set held before does not matter.
  state.Commands.Assign({{TAction::Install, false},
                         {TAction::Options, false},
                         {TAction::About, false},
                         {TAction::Quit, false}});
  // The four commands switched off above appear in no expected list, so UpdateCommands has to
  // switch them on again and not just switch others off.
  UpdateCommands(state);
  EXPECT_EQ(Disabled(state.Commands), c.Disabled);
}

// NotInstalled has both offers set, and Save and Reload must still be off: a missing boot manager
// outweighs the offers. With the boot manager there but no entry, Edit and Remove go off while Add
// stays on.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandStateTest,
    ::testing::Values(
        TStateCase{"NotInstalled",
                   false,
                   0,
                   true,
                   true,
                   {TAction::Add, TAction::Edit, TAction::Remove, TAction::Reload, TAction::Save,
                    TAction::Dummy, TAction::Deinstall}},
        TStateCase{"InstalledNoEntry", true, 0, true, true, {TAction::Edit, TAction::Remove}},
        TStateCase{"InstalledWithEntries", true, 2, true, true, {}},
        TStateCase{"NothingToSave", true, 2, false, true, {TAction::Save}},
        TStateCase{"NothingToReload", true, 1, true, false, {TAction::Reload}},
        TStateCase{"AfterReload", true, 1, false, false, {TAction::Reload, TAction::Save}}),
    [](const auto& c) { return std::string(c.param.Name); });

TEST(CommandState, AChangeOffersSaveAndReload) {
  TProgramState state;
  state.Installed = true;
  UpdateCommands(state);
  // Save has to be off first, or the checks after TablesChanged would prove nothing.
  ASSERT_FALSE(state.Commands.IsEnabled(TAction::Save));
  TablesChanged(state);
  EXPECT_TRUE(state.Commands.IsEnabled(TAction::Save));
  EXPECT_TRUE(state.Commands.IsEnabled(TAction::Reload));
}

TEST(CommandState, OfferReloadLeavesSaveAsItWas) {
  TProgramState state;
  state.Installed = true;
  UpdateCommands(state);
  OfferReload(state);
  EXPECT_TRUE(state.Commands.IsEnabled(TAction::Reload));
  EXPECT_FALSE(state.Commands.IsEnabled(TAction::Save));
}

using TOp = TFaultDisk::TOp;

class RefreshTest : public ::testing::Test {
 protected:
  // Lay out the disk with Install or Plain before this call, as the start-up refresh reads it at
  // once. The writer and the geometry are set ahead of the refresh, which works on this state.
  TProgramState& Started() {
    state.TrackZero = TTrackZeroWriter(disk.Disk());
    state.Geometry = kTestGeometry;
    RefreshFromDisk(state, TRefreshCause::StartUp);
    return state;
  }

  // Declared before state, whose writer is made from this disk, so the disk is destroyed after the
  // state.
  TTrackZeroDisk disk;
  TProgramState state;
};

TEST_F(RefreshTest, StartUpTakesTheInstalledTestAndOffersSaveAndReload) {
  disk.Install({{kDos, "DOS"}}, {kNt});
  Started();
  EXPECT_TRUE(state.Installed);
  EXPECT_TRUE(state.TrackZeroReadOk);
  EXPECT_EQ(state.Tables.Model(),
            ModelFromImages(disk.OnDiskMasterBoot(), disk.OnDiskManager(), true));
  EXPECT_EQ(PrimaryLines(state.Tables.Model()), (TLineList{"      1480 KB BIGDOS AS DOS"}));
  // An empty list means that Save and Reload are on too, although nothing has been changed yet.
  EXPECT_TRUE(Disabled(state.Commands).empty());
}

TEST_F(RefreshTest, ReloadDropsTheChangesAndBothOffers) {
  disk.Install({{kDos, "DOS"}, {kNt, "NT"}}, {});
  Started();
  // One of the two rows goes, so a count of 2 after Reload can only come from reading the disk
  // again.
  state.Tables.RemovePrimaryRow(1);
  TablesChanged(state);
  state.PrimaryList.Focused = 0;
  const TTrackZeroStatus s = RefreshFromDisk(state, TRefreshCause::Reload);
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(state.Tables.PrimaryCount(), 2);
  EXPECT_EQ(Disabled(state.Commands), (std::vector<TAction>{TAction::Reload, TAction::Save}));
}

TEST_F(RefreshTest, ReloadKeepsTheInstalledFlagOfStartUp) {
  disk.Install({{kDos, "DOS"}}, {});
  Started();
  // The disk now has no boot manager, yet Reload must leave the flag true: it reads the tables
  // again but does not repeat the installed test.
  disk.Plain({kNt});  // another program removed the boot manager meanwhile
  RefreshFromDisk(state, TRefreshCause::Reload);
  EXPECT_TRUE(state.Installed);
}

TEST_F(RefreshTest, AFailedReadLeavesReloadToTryAgain) {
  disk.Install({{kDos, "DOS"}}, {});
  Started();
  disk.Disk().FailTrackZero(TOp::Read, 1, kStatusControllerFailure);
  for (const TRefreshCause cause : {TRefreshCause::Reload, TRefreshCause::InstallClosed}) {
    // Cleared on both passes, so that an enabled Reload comes from this failed read and not from
    // start-up or the pass before.
    state.ReloadOffered = false;
    const TTrackZeroStatus s = RefreshFromDisk(state, cause);
    EXPECT_FALSE(s.Ok());
    EXPECT_FALSE(state.TrackZeroReadOk);
    EXPECT_TRUE(state.Commands.IsEnabled(TAction::Reload));
  }
}

TEST_F(RefreshTest, TheInstallDialogsEndOffersSaveAndKeepsReloadAsItWas) {
  disk.Install({{kDos, "DOS"}}, {});
  Started();
  // Both values are tried because one alone could not tell keeping the offer from setting it. Save
  // starts from off in both passes and must end on.
  for (const bool reload : {false, true}) {
    SCOPED_TRACE(reload);
    state.SaveOffered = false;
    state.ReloadOffered = reload;
    RefreshFromDisk(state, TRefreshCause::InstallClosed);
    EXPECT_TRUE(state.Commands.IsEnabled(TAction::Save));
    EXPECT_EQ(state.Commands.IsEnabled(TAction::Reload), reload);
  }
}

TEST_F(RefreshTest, TheInstallDialogsEndTakesTheInstalledTestAgain) {
  disk.Plain({kDos});
  Started();
  ASSERT_FALSE(state.Installed);
  disk.Install({{kDos, "DOS"}}, {});
  RefreshFromDisk(state, TRefreshCause::InstallClosed);
  EXPECT_TRUE(state.Installed);
  EXPECT_EQ(state.Tables.PrimaryCount(), 1);
  // Save is offered and the one entry allows Edit and Remove. Reload stays off because closing the
  // install dialog does not offer it.
  EXPECT_EQ(Disabled(state.Commands), (std::vector<TAction>{TAction::Reload}));
  // The way back: with the boot manager gone, the same refresh must clear the flag, empty the
  // upper list and switch off whatever needs an installation.
  disk.Plain({kDos});
  RefreshFromDisk(state, TRefreshCause::InstallClosed);
  EXPECT_FALSE(state.Installed);
  EXPECT_TRUE(PrimaryLines(state.Tables.Model()).empty());
  EXPECT_EQ(Disabled(state.Commands),
            (std::vector<TAction>{TAction::Add, TAction::Edit, TAction::Remove, TAction::Reload,
                                  TAction::Save, TAction::Dummy, TAction::Deinstall}));
}

}  // namespace
}  // namespace veldor::testing

// The application object without a terminal: the start-up steps, the dispatcher with the
// dialogs recorded, and the report of a failed start.
#include "app/management_app.h"

#include <gtest/gtest.h>

#include "tests/app/track_zero_fixture.h"
#include "tests/support/recorded_dialogs.h"
#include "tests/support/scripted_prompts.h"

namespace veldor::testing {
namespace {

// googletest builds this fixture afresh for each test, so faults, scripted answers and recorded
// calls don't leak from one test to the next. Tests that loop share one set across their passes
// and must clear the logs themselves. The application object is built in the test bodies, because
// some of them change the disk first.
class ManagementApp : public ::testing::Test {
 protected:
  ManagementApp() {
    // The primary list starts with two entries, on cylinders 0 to 4 and 5 to 9. The expected sizes
    // below rest on this: 2 after a load, 1 after a removal.
    disk.Install({{CylinderEntry(0x06, 0, 4), "DOS"}, {CylinderEntry(0x07, 5, 9), "NT"}}, {});
  }
  TTrackZeroDisk disk;
  // Answers are queued in MessageAnswers before the commands run, one for each expected message;
  // what was shown is then read back from Messages or Texts().
  TScriptedPrompts prompts;
  TRecordedDialogs dialogs;
};

TEST_F(ManagementApp, StartReadsTheGeometryThenTrackZero) {
  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  EXPECT_EQ(app.State().Geometry, kTestGeometry);
  // The geometry has to be known before any read is attempted, which separates the two start-up
  // steps.
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Read), 0);
  app.LoadTrackZeroAndPrepare();
  EXPECT_TRUE(app.State().Installed);
  EXPECT_TRUE(app.State().TrackZeroReadOk);
  EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), 2u);
  EXPECT_EQ(app.State().DiskName, "test.img");
  // No answer is queued, since a good start has nothing to report.
  app.ReportStartProblems(prompts);
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(ManagementApp, AFailedStartReadIsReportedOnceTheWindowIsUp) {
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Read, 2, kStatusControllerFailure);
  TManagementApp app{disk.Disk(), "/dev/sdz"};
  app.ReadGeometry();
  // This step gets no prompts object, so a failed read can only be kept in the state until
  // ReportStartProblems shows it.
  app.LoadTrackZeroAndPrepare();
  EXPECT_FALSE(app.State().TrackZeroReadOk);
  prompts.MessageAnswers = {TAnswer::Ok};
  app.ReportStartProblems(prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
  EXPECT_NE(prompts.Messages[0].Text.find("/dev/sdz"), std::string::npos);
  // The message must name the failing sectors and the status in hex, not just the disk.
  EXPECT_NE(prompts.Messages[0].Text.find("sectors 2 to 5: 20h"), std::string::npos)
      << prompts.Messages[0].Text;
}

TEST_F(ManagementApp, StartWarningsComeFirstAsWarnings) {
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Read, 1, kStatusControllerFailure);
  TManagementApp app{disk.Disk(), "/dev/sdz"};
  // The caller's warning is queued before the read fails. Both stay silent until the report, which
  // gives two messages: the warning, then the read error.
  app.AddStartWarning("/dev/sdz is in use: /dev/sdz1 is mounted on /home.");
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  prompts.MessageAnswers = {TAnswer::Ok, TAnswer::Ok};
  app.ReportStartProblems(prompts);
  ASSERT_EQ(prompts.Messages.size(), 2u);
  EXPECT_EQ(prompts.Messages[0].Text, "/dev/sdz is in use: /dev/sdz1 is mounted on /home.");
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Warning);
  // A lone Ok button: the warning informs and offers no choice.
  EXPECT_EQ(prompts.Messages[0].Buttons, TButtons::Ok);
  EXPECT_EQ(prompts.Messages[1].Kind, TMessageKind::Error);
}

// The Deinstall row expects Continue like the others, so it relies on the recorder's starting
// answer not being a success.
TEST_F(ManagementApp, EachCommandOpensItsDialog) {
  struct TCase {
    TAction Command;
    const char* Call;
  };
  const TCase cases[] = {
      {TAction::Add, "add"},         {TAction::Dummy, "dummy"}, {TAction::Install, "install"},
      {TAction::Options, "options"}, {TAction::About, "about"}, {TAction::Deinstall, "deinstall"},
      {TAction::Edit, "edit 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Call);
    // A new application for each row keeps one command from affecting the next; the recorder is
    // shared, hence the clear below.
    TManagementApp app{disk.Disk(), "test.img"};
    app.LoadTrackZeroAndPrepare();
    dialogs.Calls.clear();
    EXPECT_EQ(app.HandleCommand(c.Command, prompts, dialogs), TAfterCommand::Continue);
    EXPECT_EQ(dialogs.Calls, std::vector<std::string>{c.Call});
  }
}

TEST_F(ManagementApp, EditOpensTheFocusedEntryAndOkEnablesReloadAndSave) {
  for (TAnswer answer : {TAnswer::Ok, TAnswer::Cancel}) {
    SCOPED_TRACE(answer);
    TManagementApp app{disk.Disk(), "test.img"};
    app.LoadTrackZeroAndPrepare();
    // Both commands are forced off first, so finding them on afterwards can only come from the
    // Edit command. After Cancel they must still be off.
    app.State().Commands.Assign({{TAction::Reload, false}, {TAction::Save, false}});
    // Focused counts from 0 while the dialog gets a number counted from 1: focus 1 gives "edit 2",
    // and the untouched focus in the test above gives "edit 1".
    app.State().PrimaryList.Focused = 1;
    dialogs.Calls.clear();
    dialogs.EditAnswer = answer;
    app.HandleCommand(TAction::Edit, prompts, dialogs);
    EXPECT_EQ(dialogs.Calls, std::vector<std::string>{"edit 2"});
    EXPECT_EQ(app.State().Commands.IsEnabled(TAction::Reload), answer == TAnswer::Ok);
    EXPECT_EQ(app.State().Commands.IsEnabled(TAction::Save), answer == TAnswer::Ok);
  }
}

TEST_F(ManagementApp, DisabledCommandsDoNothing) {
  // This replaces the fixture's disk contents and has to come before the load, which settles the
  // commands' enabled state.
  disk.Plain({CylinderEntry(0x06, 0, 9)});
  TManagementApp app{disk.Disk(), "test.img"};
  app.LoadTrackZeroAndPrepare();
  // Loading has itself read the disk. Without this the check for no attempts would fail whatever
  // the commands did.
  disk.Disk().ClearAttempts();
  for (TAction c : {TAction::Add, TAction::Edit, TAction::Remove, TAction::Reload, TAction::Save,
                    TAction::Dummy, TAction::Deinstall})
    EXPECT_EQ(app.HandleCommand(c, prompts, dialogs), TAfterCommand::Continue) << c;
  EXPECT_TRUE(dialogs.Calls.empty());
  EXPECT_TRUE(prompts.Messages.empty());
  // Covers Reload and Save, which would show up as disk access rather than as a dialog.
  EXPECT_TRUE(disk.Disk().Attempts().empty());
  // The four that stay enabled still work.
  app.HandleCommand(TAction::Install, prompts, dialogs);
  app.HandleCommand(TAction::Options, prompts, dialogs);
  app.HandleCommand(TAction::About, prompts, dialogs);
  EXPECT_EQ(dialogs.Calls, (std::vector<std::string>{"install", "options", "about"}));
  EXPECT_EQ(app.HandleCommand(TAction::Quit, prompts, dialogs), TAfterCommand::Quit);
}

TEST_F(ManagementApp, RemoveReloadAndSaveGoThroughTheDispatcher) {
  TManagementApp app{disk.Disk(), "test.img"};
  app.LoadTrackZeroAndPrepare();
  // Remove's question, then Reload's about the unsaved removal.
  prompts.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};
  app.HandleCommand(TAction::Remove, prompts, dialogs);
  EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), 1u);
  app.HandleCommand(TAction::Reload, prompts, dialogs);
  // Remove changed only the tables in memory, so reading the disk again brings the count from 1
  // back to 2.
  EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), 2u);
  EXPECT_FALSE(app.State().Commands.IsEnabled(TAction::Save));
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
  // Reload has just disabled Save, and the dispatcher ignores disabled commands, so it is switched
  // on by hand to reach the write.
  app.State().Commands.Assign({{TAction::Save, true}});
  app.HandleCommand(TAction::Save, prompts, dialogs);
  EXPECT_GT(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
  EXPECT_TRUE(dialogs.Calls.empty());
}

TEST_F(ManagementApp, ExitAndReloadAskBeforeUnsavedChangesGoAndOnlyYesDropsThem) {
  // With No or Cancel the removal survives both questions: one entry left, still unsaved, and Quit
  // returns Continue. With Yes, Reload restores two entries and clears the mark.
  for (const TAnswer answer : {TAnswer::No, TAnswer::Cancel, TAnswer::Yes}) {
    SCOPED_TRACE(answer);
    TManagementApp app{disk.Disk(), "test.img"};
    app.LoadTrackZeroAndPrepare();
    EXPECT_FALSE(app.State().Unsaved);
    prompts.Messages.clear();
    // Remove's question, Reload's, and Exit's unless Reload dropped the changes.
    prompts.MessageAnswers = {TAnswer::Yes, answer};
    if (answer != TAnswer::Yes) prompts.MessageAnswers.push_back(answer);
    app.HandleCommand(TAction::Remove, prompts, dialogs);
    // An assert, because the later questions mean nothing unless the removal left unsaved changes.
    ASSERT_TRUE(app.State().Unsaved);
    app.HandleCommand(TAction::Reload, prompts, dialogs);
    EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), answer == TAnswer::Yes ? 2u : 1u);
    EXPECT_EQ(app.State().Unsaved, answer != TAnswer::Yes);
    if (answer == TAnswer::Yes) {
      // Nothing is left to lose: Exit asks nothing.
      EXPECT_EQ(app.HandleCommand(TAction::Quit, prompts, dialogs), TAfterCommand::Quit);
      EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Are you sure to remove partition?",
                                                           kReloadUnsavedText}));
    } else {
      EXPECT_EQ(app.HandleCommand(TAction::Quit, prompts, dialogs), TAfterCommand::Continue);
      EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Are you sure to remove partition?",
                                                           kReloadUnsavedText, kQuitUnsavedText}));
    }
  }
  // The attempts log spans all three passes: Yes discards the changes and doesn't save them. This
  // also leaves two entries on the disk for each new pass.
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
}

// Install reads track 0 again however it closes, so with changes unsaved it asks first.
TEST_F(ManagementApp, InstallAsksBeforeUnsavedChangesGoAndOnlyYesOpensIt) {
  for (const TAnswer answer : {TAnswer::No, TAnswer::Cancel, TAnswer::Yes}) {
    SCOPED_TRACE(answer);
    TManagementApp app{disk.Disk(), "test.img"};
    app.LoadTrackZeroAndPrepare();
    prompts.Messages.clear();
    dialogs.Calls.clear();
    app.HandleCommand(TAction::Install, prompts, dialogs);
    EXPECT_TRUE(prompts.Texts().empty()) << "nothing unsaved: no question";
    EXPECT_EQ(dialogs.Calls, (std::vector<std::string>{"install"}));

    // Drops the first "install", so the last check sees only the second attempt.
    dialogs.Calls.clear();
    prompts.MessageAnswers = {TAnswer::Yes, answer};
    app.HandleCommand(TAction::Remove, prompts, dialogs);
    ASSERT_TRUE(app.State().Unsaved);
    app.HandleCommand(TAction::Install, prompts, dialogs);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Are you sure to remove partition?",
                                                         kOpenInstallUnsavedText}));
    EXPECT_EQ(dialogs.Calls, answer == TAnswer::Yes ? std::vector<std::string>{"install"}
                                                    : std::vector<std::string>{});
  }
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
}

TEST_F(ManagementApp, SaveClearsTheUnsavedMarkAndConfirmsWhatItWrote) {
  TManagementApp app{disk.Disk(), "test.img"};
  app.LoadTrackZeroAndPrepare();
  // The single answer is for Remove; Save and the final Quit must get by without a question.
  prompts.MessageAnswers = {TAnswer::Yes};
  app.HandleCommand(TAction::Remove, prompts, dialogs);
  ASSERT_TRUE(app.State().Unsaved);
  // The removal leaves no notice, so the text checked below comes from Save.
  EXPECT_TRUE(app.State().Notice.empty());
  app.HandleCommand(TAction::Save, prompts, dialogs);
  EXPECT_FALSE(app.State().Unsaved);
  EXPECT_EQ(app.State().Notice, "Saved: track 0 written");
  EXPECT_EQ(app.HandleCommand(TAction::Quit, prompts, dialogs), TAfterCommand::Quit);
}

TEST_F(ManagementApp, OnlyASuccessfulDeinstallEndsTheProgram) {
  TManagementApp app{disk.Disk(), "test.img"};
  app.LoadTrackZeroAndPrepare();
  // A failed Deinstall must leave the application usable, as the same object takes the second
  // attempt.
  dialogs.DeinstallAnswer = false;
  EXPECT_EQ(app.HandleCommand(TAction::Deinstall, prompts, dialogs), TAfterCommand::Continue);
  dialogs.DeinstallAnswer = true;
  EXPECT_EQ(app.HandleCommand(TAction::Deinstall, prompts, dialogs), TAfterCommand::Quit);
}

}  // namespace
}  // namespace veldor::testing

// A disk open for reading only: Save, Install and Deinstall say so and write nothing; a disk
// that could not be opened for writing is announced once the screen is up.
#include "app/read_only.h"

#include <gtest/gtest.h>

#include "app/management_app.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/recorded_dialogs.h"
#include "tests/support/scripted_prompts.h"

namespace veldor::testing {
namespace {

class ReadOnlyDisk : public ::testing::Test {
 protected:
  ReadOnlyDisk() {
    disk.Install({{CylinderEntry(0x06, 0, 4), "DOS"}}, {CylinderEntry(0x06, 0, 4)});
  }
  TTrackZeroDisk disk;
  TScriptedPrompts prompts;
  TRecordedDialogs dialogs = [] {
    TRecordedDialogs d;
    d.EditAnswer = TAnswer::Ok;
    d.DeinstallAnswer = true;
    return d;
  }();
};

TEST_F(ReadOnlyDisk, WritingCommandsSaySoAndWriteNothing) {
  struct TCase {
    TReadOnly Why;
    TAction Command;
    const char* Says;
  };
  const TCase cases[] = {
      {TReadOnly::Asked, TAction::Save, "Save writes nothing."},
      {TReadOnly::Asked, TAction::Install, "The boot manager cannot be installed."},
      {TReadOnly::Asked, TAction::Deinstall, "The boot manager cannot be removed."},
      {TReadOnly::NotWritable, TAction::Save, "Save writes nothing."},
      {TReadOnly::NotWritable, TAction::Install, "The boot manager cannot be installed."},
      {TReadOnly::NotWritable, TAction::Deinstall, "The boot manager cannot be removed."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    TManagementApp app{disk.Disk(), "ro.img"};
    app.ReadGeometry();
    app.LoadTrackZeroAndPrepare();
    app.State().ReadOnly = c.Why;
    disk.Disk().ClearAttempts();
    prompts.Messages.clear();
    dialogs.Calls.clear();
    prompts.MessageAnswers = {TAnswer::Ok};
    // The program goes on: a refused Deinstall does not end it.
    EXPECT_EQ(app.HandleCommand(c.Command, prompts, dialogs), TAfterCommand::Continue);
    EXPECT_EQ(dialogs.Calls.size(), 0u);
    EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
    ASSERT_EQ(prompts.Messages.size(), 1u);
    const std::string& text = prompts.Messages[0].Text;
    EXPECT_EQ(text.rfind("ro.img is read-only (", 0), 0u) << text;
    EXPECT_NE(text.find(c.Says), std::string::npos) << text;
    EXPECT_NE(text.find(c.Why == TReadOnly::Asked ? "--read-only" : "cannot be opened for writing"),
              std::string::npos)
        << text;
    // Save stays enabled: the user may try again once the disk is writable in a later run,
    // and the changes in memory are kept.
    EXPECT_TRUE(app.State().Commands.IsEnabled(TAction::Save));
  }
}

TEST_F(ReadOnlyDisk, CommandsThatWriteNothingStillWork) {
  TManagementApp app{disk.Disk(), "ro.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  app.State().ReadOnly = TReadOnly::Asked;
  for (TAction c :
       {TAction::Add, TAction::Edit, TAction::Dummy, TAction::Options, TAction::About}) {
    SCOPED_TRACE(c);
    dialogs.Calls.clear();
    app.HandleCommand(c, prompts, dialogs);
    EXPECT_EQ(dialogs.Calls.size(), 1u);
  }
  EXPECT_TRUE(prompts.Messages.empty());
  // The edit left changes in memory: Exit asks before it drops them.
  prompts.MessageAnswers = {TAnswer::Yes};
  EXPECT_EQ(app.HandleCommand(TAction::Quit, prompts, dialogs), TAfterCommand::Quit);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kQuitUnsavedText}));
}

TEST_F(ReadOnlyDisk, AWritableDiskSavesAsBefore) {
  TManagementApp app{disk.Disk(), "rw.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  disk.Disk().ClearAttempts();
  app.HandleCommand(TAction::Save, prompts, dialogs);
  EXPECT_GT(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(ReadOnlyDisk, ADiskThatCannotBeWrittenIsAnnouncedAtStart) {
  for (TReadOnly why : {TReadOnly::No, TReadOnly::Asked, TReadOnly::NotWritable}) {
    SCOPED_TRACE(static_cast<int>(why));
    TManagementApp app{disk.Disk(), "ro.img"};
    app.ReadGeometry();
    app.State().ReadOnly = why;
    app.LoadTrackZeroAndPrepare();
    prompts.Messages.clear();
    if (why == TReadOnly::NotWritable) prompts.MessageAnswers = {TAnswer::Ok};
    app.ReportStartProblems(prompts);
    if (why != TReadOnly::NotWritable) {
      EXPECT_TRUE(prompts.Messages.empty());
      continue;
    }
    ASSERT_EQ(prompts.Messages.size(), 1u);
    EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(prompts.Messages[0].Text.rfind("ro.img cannot be opened for writing", 0), 0u)
        << prompts.Messages[0].Text;
  }
}

TEST(ReadOnlyReason, AskedWinsThenWhatTheOpenGave) {
  EXPECT_EQ(ReadOnlyReason(false, false), TReadOnly::No);
  EXPECT_EQ(ReadOnlyReason(false, true), TReadOnly::NotWritable);
  EXPECT_EQ(ReadOnlyReason(true, true), TReadOnly::Asked);
  EXPECT_EQ(ReadOnlyReason(true, false), TReadOnly::Asked);
  for (TAction c : {TAction::Save, TAction::Install, TAction::Deinstall})
    EXPECT_TRUE(CommandWrites(c)) << c;
  for (TAction c : {TAction::Add, TAction::Edit, TAction::Remove, TAction::Reload, TAction::Dummy,
                    TAction::Options, TAction::About, TAction::Quit})
    EXPECT_FALSE(CommandWrites(c)) << c;
}

}  // namespace
}  // namespace veldor::testing

// The start of veldor on a track 0 that a Save stopped half-way left behind: it says so and,
// on Yes only, writes the missing sectors and shows what the disk then holds.
#include "app/track_zero_repair.h"

#include <gtest/gtest.h>

#include "app/management_app.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/track_zero_write.h"

namespace veldor::testing {
namespace {

class TrackZeroRepair : public ::testing::Test {
 protected:
  // A Save that removed the first of three entries, stopped before it wrote sector 1: the
  // boot manager lists two entries, sector 1 still three.
  TrackZeroRepair() {
    disk.Install({{kDos, "DOS"}, {kNt, "NT"}, {kOther, "Other"}}, {});
    TStartedState s{disk.Disk()};
    s.State.PrimaryList.Focused = 0;
    prompts.MessageAnswers = {TAnswer::Yes};
    RemoveCommand(s.State, prompts);
    prompts.Messages.clear();
    saved = s.State.Tables.MasterBoot();
    MarkUsedEntries(saved);
    oldSector1 = disk.OnDiskMasterBoot();
    disk.Disk().CrashAfterSectorWrites(4);
    prompts.MessageAnswers = {TAnswer::Ok};  // the stopped program's own error, never seen
    SaveCommand(s.State, prompts);
    disk.Disk().CrashAfterSectorWrites(-1);
    prompts.Messages.clear();
    half = disk.TrackZeroBytes();
  }

  TTrackZeroDisk disk;
  TScriptedPrompts prompts;
  TMasterBoot saved, oldSector1;
  std::vector<uint8_t> half;
};

TEST_F(TrackZeroRepair, TheStartSaysSoAndNoLeavesTheDiskAlone) {
  ASSERT_EQ(disk.OnDiskMasterBoot(), oldSector1);
  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  prompts.MessageAnswers = {TAnswer::No};
  app.ReportStartProblems(prompts);
  ASSERT_FALSE(prompts.Messages.empty());
  const auto& m = prompts.Messages[0];
  EXPECT_EQ(m.Kind, TMessageKind::Warning);
  EXPECT_EQ(m.Buttons, TButtons::YesNoCancel);
  EXPECT_NE(m.Text.find("test.img is half-written"), std::string::npos) << m.Text;
  EXPECT_NE(m.Text.find("sector 1 does not hold"), std::string::npos) << m.Text;
  EXPECT_EQ(disk.TrackZeroBytes(), half);
}

TEST_F(TrackZeroRepair, YesWritesSector1AsTheSaveMeantItAndShowsIt) {
  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), 2u) << "the boot manager's two lines";
  prompts.MessageAnswers = {TAnswer::Yes};
  OfferToCompleteTrackZero(app.State(), prompts);
  EXPECT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(disk.OnDiskMasterBoot(), saved);
  EXPECT_EQ(app.State().Tables.MasterBoot(), saved);
  EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), 2u);
  EXPECT_EQ(GetEntryName(app.State().Tables.Manager(), 1), "NT");
  EXPECT_EQ(app.State().Tables.MasterBoot().PrimarySlot(1).SysType, kNt.SysType);
  // Whole now: the next start asks nothing.
  TScriptedPrompts next;
  TManagementApp again{disk.Disk(), "test.img"};
  again.ReadGeometry();
  again.LoadTrackZeroAndPrepare();
  OfferToCompleteTrackZero(again.State(), next);
  EXPECT_TRUE(next.Messages.empty());
}

TEST_F(TrackZeroRepair, AFailedWriteIsSaid) {
  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Write, 1, kStatusWriteProtected);
  prompts.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
  OfferToCompleteTrackZero(app.State(), prompts);
  ASSERT_EQ(prompts.Messages.size(), 2u);
  EXPECT_EQ(prompts.Messages[1].Kind, TMessageKind::Error);
  EXPECT_NE(prompts.Messages[1].Text.find("sector 1: 03h"), std::string::npos)
      << prompts.Messages[1].Text;
  EXPECT_EQ(disk.TrackZeroBytes(), half);
}

// A whole write, then another program's boot code over sector 1: said, nothing offered or
// written, and the lists and Save work from what the disk holds.
TEST(ChangedSectorOne, IsSaidAsAnotherProgramsChangeAndNothingIsWrittenOverIt) {
  TTrackZeroDisk disk;
  disk.Install({{kDos, "DOS"}, {kNt, "NT"}}, {kOther});
  {
    TStartedState s{disk.Disk()};
    ASSERT_TRUE(
        WriteTrackZero(disk.Disk(), s.State.Tables.MasterBoot(), s.State.Tables.Manager()).Ok());
  }
  TMasterBoot other = disk.OnDiskMasterBoot();
  std::fill_n(other.Bytes.begin(), 440, uint8_t{0});  // dd if=/dev/zero bs=440 count=1
  disk.Put(other, disk.OnDiskManager());
  const std::vector<uint8_t> changed = disk.TrackZeroBytes();

  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  TScriptedPrompts prompts;
  prompts.MessageAnswers = {TAnswer::Ok};
  app.ReportStartProblems(prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  const auto& m = prompts.Messages[0];
  EXPECT_EQ(m.Kind, TMessageKind::Warning);
  EXPECT_EQ(m.Buttons, TButtons::Ok);
  EXPECT_NE(m.Text.find("Sector 1 of test.img was changed by another program"), std::string::npos)
      << m.Text;
  EXPECT_NE(m.Text.find("is not the boot manager's loader"), std::string::npos) << m.Text;
  EXPECT_EQ(m.Text.find("half-written"), std::string::npos) << m.Text;
  EXPECT_EQ(disk.TrackZeroBytes(), changed);
  EXPECT_EQ(app.State().Tables.MasterBoot(), other) << "the lists show the disk as it is";

  // Save writes what the lists show; track 0 is whole after it.
  SaveCommand(app.State(), prompts);
  EXPECT_TRUE(std::equal(other.Bytes.begin(), other.Bytes.begin() + 440,
                         disk.OnDiskMasterBoot().Bytes.begin()));
  EXPECT_EQ(CheckTrackZero(disk.OnDiskMasterBoot(), disk.OnDiskManager()).State,
            THalfWritten::None);
}

}  // namespace
}  // namespace veldor::testing

// What veldor finds at start and after Reload that other programs did to the tables: a
// partition in the boot manager's slot 2, and CHS fields written for another geometry.
#include "app/table_checks.h"

#include <gtest/gtest.h>

#include "app/management_app.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/recorded_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/sector_range_entry.h"
#include "tests/support/table_lines_oracle.h"
#include "tests/support/tables_snapshot.h"
#include "tests/support/track_zero_write.h"

namespace veldor::testing {
namespace {

// The test disk's geometry is 16 heads; another program's is 255.
const TDriveGeometry kOtherGeometry{1023, 254, 63};

TPartitionEntry OtherProgramsEntry(uint8_t type, int32_t first, int32_t last) {
  return SectorRangeEntry(kOtherGeometry, type, first, last);
}

TPartitionEntry Active(TPartitionEntry e) {
  e.BootIndicator = 0x80;
  return e;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The checks said one thing, a warning with OK only, that contains `part`.
void ExpectOneWarning(const TScriptedPrompts& prompts, const std::string& part) {
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_EQ(prompts.Messages[0].Buttons, TButtons::Ok);
  EXPECT_TRUE(Contains(prompts.Messages[0].Text, part)) << prompts.Messages[0].Text;
}

class TableChecks : public ::testing::Test {
 protected:
  const TPartitionEntry dos = CylinderEntry(0x06, 0, 2);
  const TPartitionEntry linux = CylinderEntry(0x83, 3, 5);
  const TPartitionEntry bigdos = CylinderEntry(0x06, 3, 5);  // sectors 3024 to 6047
  // Cylinders 7 and 8, added by another program into the free slot 2.
  const TPartitionEntry added = CylinderEntry(0x83, 7, 8);

  void InstallWithSlotTwo(const TPartitionEntry& slotTwo) {
    disk.Install({{dos, "DOS"}, {linux, "Linux"}}, {CylinderEntry(0x05, 9, 9), slotTwo});
  }

  TTrackZeroDisk disk;
  TScriptedPrompts prompts;
};

TEST_F(TableChecks, TheLastSelectionInSlotTwoIsNoFinding) {
  InstallWithSlotTwo(Active(linux));
  TStartedState s{disk.Disk()};
  RunTableChecks(s.State, prompts);
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(TableChecks, AForeignPartitionInSlotTwoIsTakenInOnYesAndWrittenOnlyBySave) {
  InstallWithSlotTwo(added);
  const std::vector<uint8_t> before = disk.TrackZeroBytes();
  TStartedState s{disk.Disk()};
  prompts.MessageAnswers = {TAnswer::Yes};
  RunTableChecks(s.State, prompts);

  ASSERT_EQ(prompts.Messages.size(), 1u);
  const auto& m = prompts.Messages[0];
  EXPECT_EQ(m.Kind, TMessageKind::Confirmation);
  EXPECT_EQ(m.Buttons, TButtons::YesNoCancel);
  EXPECT_TRUE(Contains(m.Text, "slot 2")) << m.Text;
  EXPECT_TRUE(Contains(m.Text, "Linux, sectors 7056 to 9071")) << m.Text;
  EXPECT_TRUE(Contains(m.Text, "Take it into the primary partition table?")) << m.Text;

  EXPECT_EQ(CountPrimaryEntries(s.State.Tables.Manager()), 3);
  EXPECT_EQ(s.State.Tables.MasterBoot().PrimarySlot(3), added);
  EXPECT_EQ(GetEntryName(s.State.Tables.Manager(), 3), " Linux");
  EXPECT_EQ(s.State.Tables.MasterBoot().BootSlot(2), added) << "slot 2 stays until the next boot";
  EXPECT_EQ(PrimaryLines(s.State.Tables.Model()),
            testing::PrimaryTableLines(s.State.Tables.MasterBoot(), s.State.Tables.Manager()));
  EXPECT_EQ(PrimaryLines(s.State.Tables.Model()).size(), 3u);
  for (TAction c : {TAction::Save, TAction::Reload, TAction::Edit, TAction::Remove})
    EXPECT_TRUE(s.State.Commands.IsEnabled(c)) << c;
  EXPECT_EQ(disk.TrackZeroBytes(), before) << "nothing is written before Save";

  SaveCommand(s.State, prompts);
  const TMasterBoot saved = disk.OnDiskMasterBoot();
  EXPECT_EQ(saved.PrimarySlot(3), Active(added));
  EXPECT_EQ(CountPrimaryEntries(disk.OnDiskManager()), 3);

  // Read again, slot 2 is one of the menu's entries now: nothing more to say.
  TStartedState again{disk.Disk()};
  TScriptedPrompts quiet;
  RunTableChecks(again.State, quiet);
  EXPECT_TRUE(quiet.Messages.empty());
}

TEST_F(TableChecks, NoOrCancelLeavesTheTablesAsTheyWere) {
  for (TAnswer answer : {TAnswer::No, TAnswer::Cancel}) {
    InstallWithSlotTwo(added);
    TStartedState s{disk.Disk()};
    const TTablesSnapshot before(s.State.Tables);
    TScriptedPrompts p;
    p.MessageAnswers = {answer};
    RunTableChecks(s.State, p);
    EXPECT_EQ(p.Messages.size(), 1u);
    EXPECT_TRUE(before.Unchanged(s.State.Tables));
  }
}

TEST_F(TableChecks, AFullPrimaryTableIsSaidAndNothingChanges) {
  std::vector<TNamed> twelve;
  for (int c = 0; c < 12; ++c) {
    TPartitionEntry e;
    e.SysType = 0x06;
    SetEntryRange(kTestGeometry, e, 63 + c * 100, 63 + c * 100 + 99);
    twelve.push_back({e, "E" + std::to_string(c)});
  }
  disk.Install(twelve, {{}, added});
  TStartedState s{disk.Disk()};
  const TMasterBoot mb = s.State.Tables.MasterBoot();
  prompts.MessageAnswers = {TAnswer::Ok};
  RunTableChecks(s.State, prompts);
  ASSERT_NO_FATAL_FAILURE(ExpectOneWarning(prompts, "full"));
  EXPECT_EQ(s.State.Tables.MasterBoot(), mb);
}

TEST_F(TableChecks, WithoutTheBootManagerSlotTwoIsAnyPartition) {
  disk.Plain({dos, added});
  TStartedState s{disk.Disk()};
  RunTableChecks(s.State, prompts);
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(TableChecks, ForeignCylinderHeadSectorFieldsAreNamedAndRewrittenOnYes) {
  // Another program rewrote the boot table for 255 heads: the extended partition and the last
  // selection (whose start then points at the wrong sector).
  disk.Install({{dos, "DOS"}, {bigdos, "Data"}}, {OtherProgramsEntry(0x05, 9 * 1008, 10 * 1008 - 1),
                                                  Active(OtherProgramsEntry(0x06, 3024, 6047))});
  const std::vector<uint8_t> before = disk.TrackZeroBytes();
  TStartedState s{disk.Disk()};
  prompts.MessageAnswers = {TAnswer::Yes};
  RunTableChecks(s.State, prompts);

  ASSERT_EQ(prompts.Messages.size(), 1u) << "slot 2 is still the last selection";
  const auto& m = prompts.Messages[0];
  EXPECT_EQ(m.Kind, TMessageKind::Confirmation);
  EXPECT_TRUE(Contains(m.Text, "boot-table slot 1 (EXTENDED), boot-table slot 2 (BIGDOS)"))
      << m.Text;
  EXPECT_FALSE(Contains(m.Text, "primary entry")) << m.Text;
  EXPECT_TRUE(Contains(m.Text, "10 cylinders, 16 heads, 63 sectors")) << m.Text;

  EXPECT_EQ(s.State.Tables.MasterBoot().BootSlot(1), CylinderEntry(0x05, 9, 9));
  EXPECT_EQ(s.State.Tables.MasterBoot().BootSlot(2), Active(bigdos));
  EXPECT_EQ(BootLines(s.State.Tables.Model()),
            BootLines(ModelFromImages(s.State.Tables.MasterBoot(), {}, false)));
  EXPECT_TRUE(s.State.Commands.IsEnabled(TAction::Save));
  EXPECT_EQ(disk.TrackZeroBytes(), before) << "nothing is written before Save";
  SaveCommand(s.State, prompts);
  EXPECT_EQ(disk.OnDiskMasterBoot().BootSlot(2), Active(bigdos));
}

TEST_F(TableChecks, ForeignFieldsInThePrimaryTableAreNamedByEntryAndKeptOnNo) {
  disk.Install({{dos, "DOS"}, {OtherProgramsEntry(0x83, 3024, 6047), "Linux"}}, {});
  TStartedState s{disk.Disk()};
  const TMasterBoot mb = s.State.Tables.MasterBoot();
  prompts.MessageAnswers = {TAnswer::No};
  RunTableChecks(s.State, prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_TRUE(Contains(prompts.Messages[0].Text, "of primary entry 2 (Linux) do not match"))
      << prompts.Messages[0].Text;
  EXPECT_EQ(s.State.Tables.MasterBoot(), mb);
}

TEST_F(TableChecks, WithoutTheBootManagerForeignFieldsAreOnlySaid) {
  disk.Plain({OtherProgramsEntry(0x06, 63, 3023), CylinderEntry(0x83, 3, 5)});
  TStartedState s{disk.Disk()};
  const TMasterBoot mb = s.State.Tables.MasterBoot();
  prompts.MessageAnswers = {TAnswer::Ok};
  RunTableChecks(s.State, prompts);
  ASSERT_NO_FATAL_FAILURE(ExpectOneWarning(prompts, "boot-table slot 1 (BIGDOS)"));
  EXPECT_EQ(s.State.Tables.MasterBoot(), mb);
  EXPECT_FALSE(s.State.Commands.IsEnabled(TAction::Save));
}

TEST_F(TableChecks, AFailedReadOffersNothing) {
  InstallWithSlotTwo(added);
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Read, 2, kStatusControllerFailure);
  TStartedState s{disk.Disk()};
  ASSERT_FALSE(s.State.TrackZeroReadOk);
  RunTableChecks(s.State, prompts);
  EXPECT_TRUE(prompts.Messages.empty());
}

// The application runs the checks once the window is up and after every Reload.
TEST_F(TableChecks, TheApplicationAsksAtStartAndAfterReload) {
  InstallWithSlotTwo(added);
  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  prompts.MessageAnswers = {TAnswer::No};
  app.ReportStartProblems(prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_TRUE(Contains(prompts.Messages[0].Text, "not in the boot menu"));

  TRecordedDialogs dialogs;
  prompts.MessageAnswers = {TAnswer::Yes};
  app.HandleCommand(TAction::Reload, prompts, dialogs);
  EXPECT_TRUE(dialogs.Calls.empty());
  ASSERT_EQ(prompts.Messages.size(), 2u);
  EXPECT_TRUE(Contains(prompts.Messages[1].Text, "not in the boot menu"));
  EXPECT_EQ(PrimaryLines(app.State().Tables.Model()).size(), 3u);
  EXPECT_TRUE(app.State().Commands.IsEnabled(TAction::Save)) << "the entry taken in waits for Save";
}

// Another program's partitions in the boot table of a disk that this program last wrote (so that
// the pairing record names the boot table it left).
class BootTableChanges : public TableChecks {
 protected:
  void SetUp() override {
    disk.Install({{dos, "DOS"}, {linux, "Linux"}}, {CylinderEntry(0x05, 9, 9)});
    TStartedState s{disk.Disk()};
    ASSERT_TRUE(
        WriteTrackZero(disk.Disk(), s.State.Tables.MasterBoot(), s.State.Tables.Manager()).Ok());
  }
  // The other program writes boot-table slot d.
  void OtherProgramWrites(int d, const TPartitionEntry& e) {
    TMasterBoot mb = disk.OnDiskMasterBoot();
    mb.SetBootSlot(d, e);
    disk.Put(mb, disk.OnDiskManager());
  }
};

TEST_F(BootTableChanges, EverySlotOverAMenuPartitionOrTrackZeroIsNamedWithWhatIsDestroyed) {
  struct TCase {
    int Slot;
    TPartitionEntry Entry;
    std::vector<std::string> Parts;
  };
  const TCase cases[] = {
      {1,
       SectorRangeEntry(kTestGeometry, 0x0E, 1008, 3000),
       {"Boot-table slot 1 (FAT16 LBA, sectors 1008 to 3000) lies on primary entry 1 \"DOS\" "
        "(BIGDOS, sectors 63 to 3023)",
        "destroys the menu's partition primary entry 1 \"DOS\""}},
      {3,
       SectorRangeEntry(kTestGeometry, 0x83, 2000, 4000),
       {"Boot-table slot 3", "primary entry 1 \"DOS\"", "and primary entry 2 \"Linux\""}},
      {4,
       SectorRangeEntry(kTestGeometry, 0x0B, 1, 62),
       {"Boot-table slot 4 (FAT32, sectors 1 to 62) lies on sectors 1 to 5 of track 0",
        "destroys them"}},
      {2, SectorRangeEntry(kTestGeometry, 0x0B, 4000, 5000), {"Boot-table slot 2", "\"Linux\""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Slot);
    SetUp();
    OtherProgramWrites(c.Slot, c.Entry);
    TStartedState s{disk.Disk()};
    const TMasterBoot mb = s.State.Tables.MasterBoot();
    TScriptedPrompts p;
    p.MessageAnswers = {TAnswer::Ok};
    RunTableChecks(s.State, p);
    // A warning only: no offer to take a partition over another into the menu.
    ASSERT_NO_FATAL_FAILURE(ExpectOneWarning(p, "Remove one of the two"));
    for (const std::string& part : c.Parts)
      EXPECT_TRUE(Contains(p.Messages[0].Text, part)) << p.Messages[0].Text;
    EXPECT_EQ(s.State.Tables.MasterBoot(), mb);
  }
}

TEST_F(BootTableChanges, APartitionAddedInFreeSpaceInSlotOneThreeOrFourIsOffered) {
  for (const int d : {1, 3, 4}) {
    SCOPED_TRACE(d);
    SetUp();
    if (d == 1) OtherProgramWrites(4, disk.OnDiskMasterBoot().BootSlot(1));
    OtherProgramWrites(d, OtherProgramsEntry(0x0C, 7056, 9071));
    const std::vector<uint8_t> before = disk.TrackZeroBytes();
    TStartedState s{disk.Disk()};
    TScriptedPrompts p;
    p.MessageAnswers = {TAnswer::No, TAnswer::Yes};
    RunTableChecks(s.State, p);
    // The CHS fields of another geometry come first (kept); then the offer.
    ASSERT_EQ(p.Messages.size(), 2u);
    const auto& m = p.Messages[1];
    EXPECT_EQ(m.Kind, TMessageKind::Confirmation);
    EXPECT_TRUE(Contains(m.Text, "Boot-table slot " + std::to_string(d) +
                                     " holds a partition that is not in the boot menu"))
        << m.Text;
    EXPECT_TRUE(Contains(m.Text, "FAT32 LBA, sectors 7056 to 9071")) << m.Text;
    EXPECT_EQ(CountPrimaryEntries(s.State.Tables.Manager()), 3);
    EXPECT_EQ(s.State.Tables.MasterBoot().PrimarySlot(3).FirstSector, 7056u);
    EXPECT_EQ(disk.TrackZeroBytes(), before) << "nothing is written before Save";
  }
}

TEST_F(BootTableChanges, NoKeepsTheTablesAndWhatWasThereAtTheLastWriteIsNoFinding) {
  {
    TStartedState s{disk.Disk()};
    RunTableChecks(s.State, prompts);
    EXPECT_TRUE(prompts.Messages.empty()) << "the extended partition was there when written";
  }
  OtherProgramWrites(3, CylinderEntry(0x0C, 7, 8));
  TStartedState s{disk.Disk()};
  const TMasterBoot mb = s.State.Tables.MasterBoot();
  prompts.MessageAnswers = {TAnswer::No};
  RunTableChecks(s.State, prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(s.State.Tables.MasterBoot(), mb);
}

TEST_F(BootTableChanges, TheWarningComesAtStartAndAfterReload) {
  OtherProgramWrites(3, CylinderEntry(0x0C, 1, 4));
  TManagementApp app{disk.Disk(), "test.img"};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  prompts.MessageAnswers = {TAnswer::Ok};
  app.ReportStartProblems(prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_TRUE(Contains(prompts.Messages[0].Text, "Boot-table slot 3")) << prompts.Messages[0].Text;
  TRecordedDialogs dialogs;
  prompts.MessageAnswers = {TAnswer::Ok};
  app.HandleCommand(TAction::Reload, prompts, dialogs);
  ASSERT_EQ(prompts.Messages.size(), 2u);
  EXPECT_TRUE(Contains(prompts.Messages.back().Text, "Boot-table slot 3"))
      << prompts.Messages.back().Text;
}

}  // namespace
}  // namespace veldor::testing

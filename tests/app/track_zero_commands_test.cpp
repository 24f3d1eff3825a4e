// The start-up read and the Remove, Reload and Save commands, run without a terminal on a disk
// in memory, with the questions answered from a script.
#include "app/track_zero_commands.h"

#include <gtest/gtest.h>

#include "tests/app/track_zero_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_lines_oracle.h"
#include "tests/support/tables_snapshot.h"
#include "trackzero/pairing_record.h"
#include "trackzero/table_lines.h"

namespace veldor::testing {
namespace {

// Runs the start-up read and the commands against a disk whose track 0 each test lays out first.
// Constructing TStartedState reads that disk, so the installation, and any fault meant for the
// first read, must be in place before it. Remove then changes just the tables in memory, Reload
// replaces them from the disk, and Save writes them back; after each, the tests compare rows,
// images, disk bytes, messages and disabled commands. Answers have to be scripted before the
// command that asks. Each test gets a fresh disk and prompts, but loops within a test share them
// and must reset what they leave behind.
class TrackZeroCommands : public ::testing::Test {
 protected:
  // Tests that loop call this at the start of each round to put the same three entries back on the
  // disk.
  void InstallThree() {
    disk.Install({{kDos, "DOS"}, {kNt, "NT"}, {kOther, "Other"}}, {kExtended});
  }

  TTrackZeroDisk disk;
  TScriptedPrompts prompts;
};

// ---- Start-up

TEST_F(TrackZeroCommands, StartWithoutTheBootManagerDisablesSevenCommands) {
  disk.Plain({kDos, kNt});
  TStartedState s{disk.Disk()};
  EXPECT_FALSE(s.State.Installed);
  EXPECT_TRUE(s.State.TrackZeroReadOk);
  EXPECT_TRUE(PrimaryLines(s.State.Tables.Model()).empty());
  // The expected lines need sector 1 alone, so an empty manager image and a false flag are enough
  // to build them.
  EXPECT_EQ(BootLines(s.State.Tables.Model()),
            BootLines(ModelFromImages(s.State.Tables.MasterBoot(), {}, false)));
  EXPECT_EQ(BootLines(s.State.Tables.Model()).size(), 4u);
  EXPECT_EQ(Disabled(s.State.Commands),
            (std::vector<TAction>{TAction::Add, TAction::Edit, TAction::Remove, TAction::Reload,
                                  TAction::Save, TAction::Dummy, TAction::Deinstall}));
}

TEST_F(TrackZeroCommands, StartInstalledWithoutEntriesDisablesEditAndRemove) {
  disk.Install({}, {kDos});
  TStartedState s{disk.Disk()};
  EXPECT_TRUE(s.State.Installed);
  EXPECT_TRUE(PrimaryLines(s.State.Tables.Model()).empty());
  // With no row there is nothing to edit or remove, but Add, Reload and Save stay available
  // because the boot manager is there.
  EXPECT_EQ(Disabled(s.State.Commands), (std::vector<TAction>{TAction::Edit, TAction::Remove}));
}

TEST_F(TrackZeroCommands, StartInstalledWithEntriesEnablesEverything) {
  InstallThree();
  TStartedState s{disk.Disk()};
  EXPECT_EQ(PrimaryLines(s.State.Tables.Model()),
            (TLineList{"      1480 KB BIGDOS AS DOS", "      1512 KB HPFS/NTFS AS NT",
                       "      1008 KB Linux AS Other"}));
  EXPECT_TRUE(Disabled(s.State.Commands).empty());
}

TEST_F(TrackZeroCommands, AFailedStartReadIsRecordedAndNamedInItsMessage) {
  InstallThree();
  // The fault is set before TStartedState is built, because that is when the read happens.
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Read, 1, kStatusControllerFailure);
  TStartedState s{disk.Disk()};
  EXPECT_FALSE(s.State.TrackZeroReadOk);
  EXPECT_FALSE(s.StartRead.Ok());
  // The failure text names the device it is given, the sector and the status in hex, so
  // kStatusControllerFailure appears as 20h.
  const std::string text = TrackZeroReadFailureText("/dev/sdz", s.StartRead);
  EXPECT_NE(text.find("/dev/sdz"), std::string::npos) << text;
  EXPECT_NE(text.find("sector 1: 20h"), std::string::npos) << text;
}

// ---- Remove

TEST_F(TrackZeroCommands, RemoveAnsweredYesTakesOutTheFocusedEntry) {
  struct TCase {
    // Index into the list, counted from 0; Slots and Names are what slots and records 1 and 2 must
    // hold afterwards.
    int Focused;
    std::vector<TPartitionEntry> Slots;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {0, {kNt, kOther}, {"NT", "Other"}},
      {1, {kDos, kOther}, {"DOS", "Other"}},
      {2, {kDos, kNt}, {"DOS", "NT"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Focused);
    InstallThree();
    TStartedState s{disk.Disk()};
    // As after a Save and a Reload: Remove is what enables them again.
    s.State.Commands.Assign({{TAction::Reload, false}, {TAction::Save, false}});
    const TLineList before = PrimaryLines(s.State.Tables.Model());
    s.State.PrimaryList.Focused = c.Focused;
    prompts.MessageAnswers = {TAnswer::Yes};
    RemoveCommand(s.State, prompts);

    ASSERT_EQ(prompts.Messages.size(), 1u);
    EXPECT_EQ(prompts.Messages[0].Text, "Are you sure to remove partition?");
    EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Confirmation);
    EXPECT_EQ(prompts.Messages[0].Buttons, TButtons::YesNoCancel);
    TLineList expected = before;
    // With Focused at 1 the NT line goes, leaving DOS and Other in their old order.
    expected.erase(expected.begin() + c.Focused);
    EXPECT_EQ(PrimaryLines(s.State.Tables.Model()), expected);
    // The focus returns to the first row. Had it stayed at 2 in the last case, it would point past
    // the two rows that remain.
    EXPECT_EQ(s.State.PrimaryList.Focused, 0);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(s.State.Tables.MasterBoot().PrimarySlot(k), c.Slots[static_cast<size_t>(k - 1)]);
      EXPECT_EQ(GetEntryName(s.State.Tables.Manager(), k), c.Names[static_cast<size_t>(k - 1)]);
    }
    // Removing one of three leaves slot 3 all zero and puts the bottom frame in record 3,
    // whichever row was taken out.
    EXPECT_EQ(s.State.Tables.MasterBoot().PrimarySlot(3), TPartitionEntry{});
    EXPECT_EQ(CountPrimaryEntries(s.State.Tables.Manager()), 2);
    EXPECT_EQ(s.State.Tables.Manager().Record(3)[0], kFrameBottomLeft);
    EXPECT_EQ(s.State.Tables.Manager().Record(4)[0], 0x00);
    // The lines still match the images they stand for.
    EXPECT_EQ(PrimaryLines(s.State.Tables.Model()),
              testing::PrimaryTableLines(s.State.Tables.MasterBoot(), s.State.Tables.Manager()));
    EXPECT_TRUE(Disabled(s.State.Commands).empty());
    // The prompts outlive the round, and the next one again expects exactly one message.
    prompts.Messages.clear();
  }
}

TEST_F(TrackZeroCommands, RemoveNotAnsweredYesChangesNothing) {
  for (TAnswer answer : {TAnswer::No, TAnswer::Cancel}) {
    SCOPED_TRACE(answer);
    InstallThree();
    TStartedState s{disk.Disk()};
    // Save already done: only Deinstall state differs from the start.
    s.State.Commands.Assign({{TAction::Save, false}, {TAction::Reload, false}});
    const TProgramState& st = s.State;
    const TTablesSnapshot before(st.Tables);
    // A focus other than 0 is needed to notice a wrong reset, since a confirmed Remove sets it to
    // 0.
    s.State.PrimaryList.Focused = 1;
    prompts.MessageAnswers = {answer};
    RemoveCommand(s.State, prompts);
    EXPECT_TRUE(before.Unchanged(st.Tables));
    EXPECT_EQ(st.PrimaryList.Focused, 1);
    // The order compared is that of Disabled, not of the Assign call, which named Save first.
    EXPECT_EQ(Disabled(st.Commands), (std::vector<TAction>{TAction::Reload, TAction::Save}));
  }
}

TEST_F(TrackZeroCommands, RemovingTheLastEntryDisablesEditAndRemove) {
  disk.Install({{kDos, "DOS"}}, {});
  TStartedState s{disk.Disk()};
  // Both are switched off first, so their absence from the final list shows that Remove switched
  // them on.
  s.State.Commands.Assign({{TAction::Save, false}, {TAction::Reload, false}});
  prompts.MessageAnswers = {TAnswer::Yes};
  RemoveCommand(s.State, prompts);
  EXPECT_TRUE(PrimaryLines(s.State.Tables.Model()).empty());
  EXPECT_EQ(Disabled(s.State.Commands), (std::vector<TAction>{TAction::Edit, TAction::Remove}));
  EXPECT_EQ(CountPrimaryEntries(s.State.Tables.Manager()), 0);
  // With no entries left the frame sits in record 1, directly followed by the zero byte in record
  // 2.
  EXPECT_EQ(s.State.Tables.Manager().Record(1)[0], kFrameBottomLeft);
  EXPECT_EQ(s.State.Tables.Manager().Record(2)[0], 0x00);
  // Nothing reaches the disk.
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
}

// ---- Reload

TEST_F(TrackZeroCommands, ReloadAfterAnUnsavedRemoveBringsTheEntryBack) {
  InstallThree();
  TStartedState s{disk.Disk()};
  const TLineList lines = PrimaryLines(s.State.Tables.Model());
  prompts.MessageAnswers = {TAnswer::Yes};
  RemoveCommand(s.State, prompts);
  ASSERT_EQ(PrimaryLines(s.State.Tables.Model()).size(), 2u);
  // Reload drops the unsaved removal without asking, so no second answer is scripted.
  ReloadCommand(s.State, prompts);
  EXPECT_EQ(PrimaryLines(s.State.Tables.Model()), lines);
  EXPECT_EQ(BootLines(s.State.Tables.Model()),
            BootLines(ModelFromImages(disk.OnDiskMasterBoot(), {}, false)));
  // Whole images are compared, not just the lines, so bytes that no row shows must come back from
  // the disk too.
  EXPECT_EQ(s.State.Tables.MasterBoot(), disk.OnDiskMasterBoot());
  EXPECT_EQ(s.State.Tables.Manager(), disk.OnDiskManager());
  // Memory and disk agree again, so there is nothing to reload or save. The next change, such as a
  // Remove, enables both.
  EXPECT_EQ(Disabled(s.State.Commands), (std::vector<TAction>{TAction::Reload, TAction::Save}));
  EXPECT_EQ(prompts.Messages.size(), 1u);  // only Remove's question
}

TEST_F(TrackZeroCommands, ReloadOfAnEmptyTableDisablesEditRemoveReloadAndSave) {
  disk.Install({}, {kDos});
  TStartedState s{disk.Disk()};
  ReloadCommand(s.State, prompts);
  EXPECT_TRUE(PrimaryLines(s.State.Tables.Model()).empty());
  // Two rules add up: an empty list disables Edit and Remove, and a good reload disables Reload
  // and Save.
  EXPECT_EQ(Disabled(s.State.Commands),
            (std::vector<TAction>{TAction::Edit, TAction::Remove, TAction::Reload, TAction::Save}));
}

TEST_F(TrackZeroCommands, AFailedReloadIsReportedAndReloadStaysEnabled) {
  InstallThree();
  TStartedState s{disk.Disk()};
  // Set after the start, so the first read succeeds and just the reload fails. The fault is on
  // sector 2, yet the message names sectors 2 to 5, because they are read as one block.
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Read, 2, kStatusSectorNotFound);
  prompts.MessageAnswers = {TAnswer::Ok};
  ReloadCommand(s.State, prompts);
  EXPECT_FALSE(s.State.TrackZeroReadOk);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
  EXPECT_NE(prompts.Messages[0].Text.find("test.img"), std::string::npos);
  EXPECT_NE(prompts.Messages[0].Text.find("sectors 2 to 5: 04h"), std::string::npos)
      << prompts.Messages[0].Text;
  // Reload must stay available as the way to try again, while Save is disabled because the images
  // may not match the disk.
  EXPECT_TRUE(s.State.Commands.IsEnabled(TAction::Reload));
  EXPECT_FALSE(s.State.Commands.IsEnabled(TAction::Save));

  // The next Reload reads well and Save may write again.
  disk.Disk().SetFailRule(nullptr);
  ReloadCommand(s.State, prompts);
  EXPECT_TRUE(s.State.TrackZeroReadOk);
  EXPECT_EQ(prompts.Messages.size(), 1u);
  EXPECT_FALSE(s.State.Commands.IsEnabled(TAction::Reload));
}

// ---- Save

TEST_F(TrackZeroCommands, SaveMarksUsedSlotsAndWritesTrackZero) {
  InstallThree();
  TStartedState s{disk.Disk()};
  // Deinstall is switched off first, so the final list with Save alone shows that a good Save
  // enables it again.
  s.State.Commands.Assign({{TAction::Deinstall, false}});
  std::vector<uint8_t> expected = disk.TrackZeroBytes();
  // The first byte of each used entry gets bit 7. Entries lie kEntrySize apart, so k = 2 is two
  // entries into the table; the fourth slot is left out because it is free.
  for (size_t k = 0; k < 3; ++k) expected[mbr_offset::kPrimaryTable + kEntrySize * k] |= 0x80;
  // Sector 5 also gets the record that ties the boot manager to the sector 1 written with it.
  TMasterBoot marked = s.State.Tables.MasterBoot();
  // Marking has to come before stamping, since the record is made from sector 1 as it will be
  // written. Both work on copies, so the state still holds unmarked images when SaveCommand runs.
  MarkUsedEntries(marked);
  TManagerImage stamped = s.State.Tables.Manager();
  StampPairingRecord(marked, stamped);
  // Sector 1 takes the first 512 bytes, so the manager's image starts right behind it.
  std::copy(stamped.Bytes.begin(), stamped.Bytes.end(), expected.begin() + 512);
  SaveCommand(s.State, prompts);
  EXPECT_EQ(disk.TrackZeroBytes(), expected);
  EXPECT_TRUE(ReadPairingRecord(disk.OnDiskManager()).has_value());
  // A free slot stays all zero; the boot table keeps its bytes.
  EXPECT_EQ(disk.OnDiskMasterBoot().PrimarySlot(4), TPartitionEntry{});
  EXPECT_EQ(disk.OnDiskMasterBoot().BootSlot(1), kExtended);
  EXPECT_EQ(Disabled(s.State.Commands), (std::vector<TAction>{TAction::Save}));
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(TrackZeroCommands, SaveRefusesImagesWhoseReadFailed) {
  InstallThree();
  disk.Disk().FailTrackZero(TFaultDisk::TOp::Read, 1, kStatusControllerFailure);
  // The failed read leaves 0xE5 bytes in the buffer, so a Save that went ahead would be writing
  // those over sector 1.
  disk.Disk().SetGarbageOnFailedRead(0xE5);
  TStartedState s{disk.Disk()};
  ASSERT_TRUE(s.State.Installed);  // sectors 2 to 5 were read
  const std::vector<uint8_t> before = disk.TrackZeroBytes();
  // Forgets the attempts made so far, so that the count below covers SaveCommand alone.
  disk.Disk().ClearAttempts();
  prompts.MessageAnswers = {TAnswer::Ok};
  SaveCommand(s.State, prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
  EXPECT_NE(prompts.Messages[0].Text.find("Reload"), std::string::npos);
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
  EXPECT_EQ(disk.TrackZeroBytes(), before);
  // The refusal comes from the command itself, not from a disabled button: Save stays enabled and
  // writes nothing while the read has failed.
  EXPECT_TRUE(s.State.Commands.IsEnabled(TAction::Save));

  // After a good Reload, Save writes what was read.
  disk.Disk().SetFailRule(nullptr);
  ReloadCommand(s.State, prompts);
  // The good Reload has just disabled Save, so the test enables it by hand, as an edit would.
  s.State.Commands.Assign({{TAction::Save, true}});
  SaveCommand(s.State, prompts);
  // Still the one message from the refusal: neither the Reload nor the second Save adds any.
  EXPECT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(disk.OnDiskMasterBoot().PrimarySlot(1).BootIndicator, 0x80);
}

TEST_F(TrackZeroCommands, AFailedWriteIsReportedAndSaveStaysEnabled) {
  struct TCase {
    // The sector whose write fails. Unlike the read of sectors 2 to 5, a failed write is reported
    // for the single sector, so 2 and 5 give different texts.
    uint8_t Sector;
    const char* Says;
  };
  const TCase cases[] = {
      {1, "sector 1: 03h"},
      {2, "sector 2: 20h"},
      {5, "sector 5: 20h"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    InstallThree();
    TStartedState s{disk.Disk()};
    // Off beforehand, so that a failed write enabling it by mistake would be seen.
    s.State.Commands.Assign({{TAction::Deinstall, false}});
    // Counts the calls of the callback, which must run only after all of track 0 is written. Even
    // a failure at sector 5, with the earlier sectors done, must leave it at 0.
    int refreshed = 0;
    s.State.AfterTrackZeroWritten = [&refreshed] {
      ++refreshed;
      return std::string();
    };
    disk.Disk().FailTrackZero(TFaultDisk::TOp::Write, c.Sector,
                              c.Sector == 1 ? kStatusWriteProtected : kStatusControllerFailure);
    prompts.MessageAnswers = {TAnswer::Ok};
    SaveCommand(s.State, prompts);
    ASSERT_EQ(prompts.Messages.size(), 1u);
    EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
    EXPECT_NE(prompts.Messages[0].Text.find(c.Says), std::string::npos) << prompts.Messages[0].Text;
    EXPECT_NE(prompts.Messages[0].Text.find("test.img"), std::string::npos);
    EXPECT_TRUE(s.State.Commands.IsEnabled(TAction::Save));
    EXPECT_FALSE(s.State.Commands.IsEnabled(TAction::Deinstall));
    EXPECT_EQ(refreshed, 0);
    // The disk and the prompts are shared by the three cases, so both the fault and the message
    // are cleared before the next.
    disk.Disk().SetFailRule(nullptr);
    prompts.Messages.clear();
  }
}

TEST_F(TrackZeroCommands, AfterAGoodWriteTheKernelRefusalIsAWarning) {
  InstallThree();
  TStartedState s{disk.Disk()};
  // The returned text starts in lower case and has no full stop, because SaveCommand sets it into
  // its own sentence after "Track 0 was written, but" and adds the stop.
  s.State.AfterTrackZeroWritten = [] {
    return std::string(
        "the kernel could not reread the partition table of /dev/sdz (Device or "
        "resource busy); it takes effect after a reboot");
  };
  prompts.MessageAnswers = {TAnswer::Ok};
  SaveCommand(s.State, prompts);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_EQ(prompts.Messages[0].Text,
            "Track 0 was written, but the kernel could not reread the partition table of "
            "/dev/sdz (Device or resource busy); it takes effect after a reboot.");
  // The warning does not count as a failed save: the bytes are on the disk, so Save is disabled as
  // after a silent success.
  EXPECT_FALSE(s.State.Commands.IsEnabled(TAction::Save));
  EXPECT_EQ(disk.OnDiskMasterBoot().PrimarySlot(1).BootIndicator, 0x80);
}

}  // namespace
}  // namespace veldor::testing

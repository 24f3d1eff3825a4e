/*
 * Runs the whole upgrade on a simulated disk and on files in a test directory, then compares
 * sectors, files, transfers and printed text with what the run should leave. A test first changes
 * the fixture's disk, paths or faults, then calls Run(). The members tmpl, newProgram and
 * trackBefore are the expected side, so a test that changes a file or the disk updates those it
 * compares with. The runs show the order the upgrade keeps: checks of the files, reads, sector 1,
 * sectors 5 to 2, sector 1 again, then rename and delete. What a failure leaves behind depends on
 * how far the run had come.
 */
#include "update/upgrade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "tests/update/update_fixtures.h"
#include "tests/update/upgrade_fixture.h"
#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"
#include "update/console_text.h"
#include "update/old_release.h"

namespace veldor {
namespace {

using testing::TFaultDisk;
using TOp = TFaultDisk::TOp;

// The complete output of a run with nothing else to report. Tests compare it with EXPECT_EQ, so an
// extra line on the output fails them.
const std::string kSuccessText =
    "Update erfolgreich beendet!\n"
    "Sie dürfen die alte VELDOR-Version nun nicht mehr benutzen,\n"
    "da Sie sonst den Bootmanager und die Partitionierung zerstören!\n"
    "\n";

// The upgrade from the fixture's set-up, and what it is expected to write.
class Upgrade : public testing::TUpgradeFixture {
 protected:
  // The image the upgrade is expected to write for the fixture, with the record that ties it to
  // the sector 1 on the disk.
  TManagerImage ExpectedImage() {
    // Code and fixed lines come from the template, the menu records from the old image. Record 14
    // is not copied, so the template's end mark stays.
    TManagerImage expected = tmpl;
    for (int k = 1; k <= 13; ++k) {
      const auto r = track.Old.Record(k);
      std::copy(r.begin(), r.end(), expected.Record(k).begin());
    }
    // These three settings have fixed values after an upgrade, whatever the template holds.
    expected.Bytes[mgr_offset::kAutobootTime] = 0x60;
    expected.Bytes[mgr_offset::kDefaultEntry] = 0x00;
    expected.Bytes[mgr_offset::kThruboot] = 0x00;
    // The record is made for the sector 1 that is on the disk at the moment of the call. Called
    // after Run(), it therefore fits the marked sector 1; called before, the old one.
    StampPairingRecord(testing::Sector1(disk), expected);
    return expected;
  }

  // What sector 1 should hold after the upgrade: the first byte of primary slots 1, 3 and 13
  // changes and the rest stays. It is built from the fixture's copy and not from the disk, so
  // another changed byte shows up as a difference.
  TMasterBoot MarkedSector1() const {
    TMasterBoot mb = track.MasterBoot;
    mb.PrimarySlotBytes(1)[0] = 0x80;
    mb.PrimarySlotBytes(3)[0] = 0x80;
    mb.PrimarySlotBytes(13)[0] = 0x81;
    return mb;
  }

  // Track 0 as it was but with another sector 1, which is the state after a rollback: sectors 2 to
  // 5 are old again, while the marks in sector 1 stay.
  std::vector<uint8_t> TrackZeroWith(const TMasterBoot& mb) const {
    std::vector<uint8_t> t = trackBefore;
    std::copy(mb.Bytes.begin(), mb.Bytes.end(), t.begin());
    return t;
  }

  // Contents are compared, not just names. A test that writes another new program must set
  // newProgram as well, or this compares with the wrong bytes.
  void ExpectFilesUntouched() const {
    EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
    EXPECT_EQ(testing::ReadFileBytes(paths.NewProgramFile), newProgram);
    EXPECT_FALSE(testing::FileExists(paths.ProgramFile));
  }

  // One file is left of the two, under the final name and with the bytes of the new program.
  void ExpectFilesReplaced() const {
    EXPECT_FALSE(testing::FileExists(paths.OldProgramFile));
    EXPECT_FALSE(testing::FileExists(paths.NewProgramFile));
    EXPECT_EQ(testing::ReadFileBytes(paths.ProgramFile), newProgram);
  }
};

TEST_F(Upgrade, OldImageWithThreeEntriesBecomesTheNewBootManager) {
  ASSERT_EQ(Run(), kExitOk) << err.str();
  EXPECT_EQ(out.str(), kSuccessText);
  EXPECT_EQ(err.str(), "");

  EXPECT_EQ(testing::Sector1(disk), MarkedSector1());
  const TManagerImage written = testing::Sectors2To5(disk);
  EXPECT_EQ(written, ExpectedImage());
  // What the menu of the new boot manager then shows.
  EXPECT_TRUE(IsInstalled(written));
  // Up to the autoboot time the image must be the template's byte for byte; the settings and the
  // records come from elsewhere.
  EXPECT_TRUE(std::equal(tmpl.Bytes.begin(), tmpl.Bytes.begin() + mgr_offset::kAutobootTime,
                         written.Bytes.begin()));
  EXPECT_EQ(CountPrimaryEntries(written), 3);
  EXPECT_EQ(GetEntryName(written, 2), "Windows NT");
  // With three entries in records 1 to 3, the bottom frame moves to record 4 and record 5 starts
  // with zero.
  EXPECT_EQ(written.Record(4)[0], kFrameBottomLeft);
  EXPECT_EQ(written.Record(5)[0], 0x00);
  EXPECT_EQ(written.Bytes[mgr_offset::kAutobootTime], 0x60);
  EXPECT_EQ(written.Bytes[mgr_offset::kDefaultEntry], 0x00);
  EXPECT_EQ(written.Bytes[mgr_offset::kThruboot], 0x00);
  EXPECT_EQ(written.Bytes[mgr_offset::kRecord14EndMark], 0x00);
  // The rest of the disk is untouched.
  EXPECT_TRUE(std::equal(disk.Data().begin() + 5 * kSectorSize, disk.Data().end(),
                         std::vector<uint8_t>(disk.Data().size() - 5 * kSectorSize).begin()));
  ExpectFilesReplaced();

  // The transfers in their order: sector 1, sectors 2 to 4, sector 5 read; sector 1 marked;
  // sectors 5 to 2 one at a time and sector 1 again; before each write the read of sectors 1
  // to 5 that checks them against what was read and written; all on drive 80h, head 0,
  // cylinder 0.
  const auto& a = disk.Attempts();
  // Start sector 1 and count 5: one transfer over everything the upgrade has read.
  const std::tuple<TOp, uint8_t, uint8_t> check{TOp::Read, 1, 5};
  // Three reads, then six writes with a check before each, 15 transfers in all. Sector 2, which
  // holds the start of the boot manager, is the last of the image to be written.
  const std::vector<std::tuple<TOp, uint8_t, uint8_t>> expected = {
      {TOp::Read, 1, 1},  {TOp::Read, 2, 3},
      {TOp::Read, 5, 1},  check,
      {TOp::Write, 1, 1}, check,
      {TOp::Write, 5, 1}, check,
      {TOp::Write, 4, 1}, check,
      {TOp::Write, 3, 1}, check,
      {TOp::Write, 2, 1}, check,
      {TOp::Write, 1, 1}};
  // Must stop the test on a difference, because the loop indexes both lists with the same i.
  ASSERT_EQ(a.size(), expected.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(std::tuple(a[i].Op, a[i].SectorByte, a[i].Count), expected[i]) << i;
    EXPECT_EQ(a[i].Drive, 0x80);
    EXPECT_EQ(a[i].Head, 0);
    EXPECT_EQ(a[i].CylinderByte, 0);
  }
}

TEST_F(Upgrade, APartitionOfAnotherProgramInSlotTwoIsSaidAndTheUpgradeGoesOn) {
  TMasterBoot mb = track.MasterBoot;
  TPartitionEntry added;
  added.SysType = 0x83;
  // With 16 heads of 63 sectors a cylinder has 1008 sectors. 92736 is 92 * 1008 and 100799 is 100
  // * 1008 - 1, so the partition fills cylinders 92 to 99.
  SetEntryRange(TDriveGeometry{1023, 15, 63}, added, 92736, 100799);
  mb.SetBootSlot(2, added);
  std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk.Sector(0).begin());
  ASSERT_EQ(Run(), kExitOk) << err.str();
  const std::string notice =
      "Achtung: Eintrag 2 der Boottabelle enthält eine Partition, die nicht im Bootmenü\n"
      "steht (Typ 83h, Sektor 92736 bis 100799), wohl von einem anderen Programm angelegt.\n"
      "Der Bootmanager schreibt bei jedem Start seine letzte Auswahl dorthin; beim\n"
      "nächsten Start ginge die Partition verloren. Nehmen Sie sie vorher mit VELDOR in\n"
      "die primäre Partitionstabelle auf!\n";
  // The notice comes ahead of the success text and does not change the exit code.
  EXPECT_EQ(out.str(), notice + kSuccessText);
  EXPECT_EQ(testing::Sector1(disk).BootSlot(2), added) << "the tool only says so";
  // ExpectedImage() reads sector 1 from the disk, so the pairing record is expected to fit a
  // sector 1 with the foreign partition in it.
  EXPECT_EQ(testing::Sectors2To5(disk), ExpectedImage());
}

TEST_F(Upgrade, TheLastSelectionInSlotTwoIsNoNotice) {
  TMasterBoot mb = track.MasterBoot;
  // Slot 2 now equals an entry of the primary table, as it does once the boot manager has stored a
  // selection there. A filled slot 2 alone must therefore not raise the notice.
  mb.SetBootSlot(2, mb.PrimarySlot(3));
  std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk.Sector(0).begin());
  ASSERT_EQ(Run(), kExitOk) << err.str();
  EXPECT_EQ(out.str(), kSuccessText);
}

TEST_F(Upgrade, TakesTheTemplateTheBuildEmbedsInTheProgram) {
  // The marker lies 94402 bytes into the file, so the template has to be searched for. newProgram
  // and tmpl both change, since the expected files and the expected image are made from them.
  newProgram = testing::ProgramFileBytes(ManagerTemplate(), 94402, 30000);
  testing::WriteFileBytes(paths.NewProgramFile, newProgram);
  tmpl = ManagerTemplate();
  ASSERT_EQ(Run(), kExitOk) << err.str();
  const TManagerImage written = testing::Sectors2To5(disk);
  EXPECT_EQ(written, ExpectedImage());
  EXPECT_EQ(written.FixedLine(1)[0], ManagerTemplate().FixedLine(1)[0]);
  EXPECT_EQ(GetEntryName(written, 1), "MS-DOS 6.22");
  EXPECT_EQ(CountPrimaryEntries(written), 3);
}

TEST_F(Upgrade, OldProgramFileMissingStopsBeforeAnything) {
  ASSERT_EQ(::unlink(paths.OldProgramFile.c_str()), 0);
  // A missing file ends the run with kExitOk and a message on the normal output, unlike the
  // refusals, which fail and write to the error output.
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(out.str(), "Konnte alte Version von VELDOR nicht finden\n");
  EXPECT_TRUE(disk.Attempts().empty());
  EXPECT_EQ(testing::ReadFileBytes(paths.NewProgramFile), newProgram);
  EXPECT_TRUE(files.Log.empty());

  // A directory of that name is no program file either.
  ASSERT_EQ(::mkdir(paths.OldProgramFile.c_str(), 0755), 0);
  // Run() empties the output first, so the text can be compared whole again, while the disk
  // attempts cover both runs.
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(out.str(), "Konnte alte Version von VELDOR nicht finden\n");
  EXPECT_TRUE(disk.Attempts().empty());
}

// The new program file is looked at before anything is written: without it the disk stays as
// it is, so that a later run with the file finds the old installation unchanged.
TEST_F(Upgrade, NewProgramFileMissingTouchesNothing) {
  ASSERT_EQ(::unlink(paths.NewProgramFile.c_str()), 0);
  EXPECT_EQ(Run(), kExitOk);
  // The message has a fixed name in it, not the path that was given.
  EXPECT_EQ(out.str(), "Konnte Differrenzdatei UPDATE.160 nicht finden\n");
  EXPECT_TRUE(disk.Attempts().empty());
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
  EXPECT_TRUE(files.Log.empty());
}

// A disk without the boot manager: its sector 1 is the disk's own master boot record, whose
// bytes at 0EEh-1BDh are not entries, so nothing on the disk is written.
TEST_F(Upgrade, NotInstalledLeavesTrackZeroAloneAndReplacesTheFiles) {
  disk.Data()[kSectorSize] = 0xEB;  // a boot sector's jump instead of B8h 03h
  // The test changed sector 2 itself, so the state to compare with is taken again.
  trackBefore = testing::TrackZero(disk);
  ASSERT_EQ(Run(), kExitOk) << err.str();
  EXPECT_EQ(out.str(), kSuccessText);
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  // Reads are allowed here, as the upgrade has to look at sector 2 to find that no boot manager is
  // there.
  EXPECT_EQ(disk.CountAttempts(TOp::Write), 0);
  ExpectFilesReplaced();
}

TEST_F(Upgrade, ImageOfThisReleaseIsNotTakenApart) {
  TMasterBoot mb = track.MasterBoot;
  for (int k = 4; k <= 13; ++k) std::ranges::fill(mb.PrimarySlotBytes(k), uint8_t{0});
  TManagerImage current;
  ComposeManagerImage(mb, current);
  // The changed name marks this image: if the upgrade composed a new one from the tables, the name
  // would be lost.
  SetEntryName(current, 1, "Mein DOS");
  std::copy(current.Bytes.begin(), current.Bytes.end(), disk.Data().begin() + kSectorSize);
  tmpl = ManagerTemplate();
  newProgram = testing::ProgramFileBytes(tmpl);
  testing::WriteFileBytes(paths.NewProgramFile, newProgram);

  ASSERT_EQ(Run(), kExitOk) << err.str();
  // The success text follows a notice here, so both are searched for and the output is not
  // compared as a whole.
  EXPECT_NE(out.str().find("schon den Aufbau von Version 1.60"), std::string::npos);
  EXPECT_NE(out.str().find(kSuccessText), std::string::npos);
  EXPECT_EQ(testing::Sectors2To5(disk), current);
  EXPECT_EQ(GetEntryName(testing::Sectors2To5(disk), 1), "Mein DOS");
  ExpectFilesReplaced();
}

// SectorByte is the first sector of the transfer that fails. Sectors 2 to 4 are read in one
// transfer of three, so a fault at 2 is reported for the whole range.
struct TReadFault {
  uint8_t SectorByte;
  const char* Says;
};

class UpgradeReadFault : public Upgrade, public ::testing::WithParamInterface<TReadFault> {};

TEST_P(UpgradeReadFault, NothingIsWrittenAndTheRunFails) {
  disk.FailTrackZero(TOp::Read, GetParam().SectorByte, kStatusSectorNotFound);
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find(GetParam().Says), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Status 04h: Sektor nicht gefunden"), std::string::npos);
  EXPECT_EQ(disk.CountAttempts(TOp::Write), 0);
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  ExpectFilesUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, UpgradeReadFault,
    ::testing::Values(TReadFault{1, "Sektor 1 konnte nicht gelesen werden"},
                      TReadFault{2, "Die Sektoren 2 bis 4 konnten nicht gelesen werden"}));

TEST_F(Upgrade, ReadSucceedsOnTheFifthAttempt) {
  // Four failures, then success: a sector is tried at least five times before the upgrade gives
  // up.
  disk.FailTrackZero(TOp::Read, 1, kStatusControllerFailure, 4);
  EXPECT_EQ(Run(), kExitOk) << err.str();
  // The three reads of the upgrade, then the check before each of its six writes.
  EXPECT_EQ(disk.CountAttempts(TOp::Write), 6);
  // Five attempts at sector 1, one read each for sectors 2 to 4 and sector 5, and six checks make
  // 13 reads.
  EXPECT_EQ(disk.CountAttempts(TOp::Read), 5 + 1 + 1 + 6);
  EXPECT_EQ(testing::Sectors2To5(disk), ExpectedImage());
}

TEST_F(Upgrade, Sector1WriteFailureStopsBeforeTheBootManager) {
  disk.FailTrackZero(TOp::Write, 1, kStatusWriteProtected);
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("Sektor 1 konnte nicht geschrieben werden (Status 03h: "
                           "schreibgeschützt)"),
            std::string::npos)
      << err.str();
  // All five are attempts at the first write to sector 1. A sixth would mean that the upgrade went
  // on to the boot manager.
  EXPECT_EQ(disk.CountAttempts(TOp::Write), 5);
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  ExpectFilesUntouched();
}

TEST_F(Upgrade, BootManagerWriteFailureKeepsTheFiles) {
  // Sectors 1, 5, 4 and 3 have been written by the time sector 2 fails, so there is something to
  // put back.
  disk.FailTrackZero(TOp::Write, 2, kStatusControllerFailure);
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("Sektor 2 konnte nicht geschrieben werden (Status 20h"),
            std::string::npos)
      << err.str();
  // Sector 2 fails again when it is put back; sectors 3 to 5 go back.
  EXPECT_NE(err.str().find("schlug fehl (Sektor 2)"), std::string::npos) << err.str();
  EXPECT_EQ(testing::Sector1(disk), MarkedSector1());
  // Putting sector 2 back fails too, but it still holds its old bytes because no write to it
  // succeeded. With sectors 3 to 5 restored, the old boot manager is whole again.
  EXPECT_EQ(testing::TrackZero(disk), TrackZeroWith(MarkedSector1()))
      << "the sectors written before the failure went back";
  ExpectFilesUntouched();
  EXPECT_TRUE(files.Log.empty());
}

// Bytes is the complete content of the new program file, and Says a part of the message that
// refuses it.
struct TBadProgram {
  const char* Name;
  std::vector<uint8_t> Bytes;
  const char* Says;
};

class UpgradeBadProgram : public Upgrade, public ::testing::WithParamInterface<TBadProgram> {};

TEST_P(UpgradeBadProgram, IsRefusedBeforeAnyWrite) {
  // Kept in newProgram too, so that ExpectFilesUntouched() compares with the bad file and not with
  // the fixture's.
  newProgram = GetParam().Bytes;
  testing::WriteFileBytes(paths.NewProgramFile, newProgram);
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find(GetParam().Says), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Es wurde nichts verändert"), std::string::npos);
  EXPECT_TRUE(disk.Attempts().empty());
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  ExpectFilesUntouched();
}

std::vector<TBadProgram> BadPrograms() {
  const auto marker = ManagerTemplateMarker();
  std::vector<uint8_t> otherCode(marker.begin(), marker.end());
  // 2048 bytes are enough for an image, so the refusal is for the first instruction and not for
  // the length.
  otherCode.insert(otherCode.end(), 2048, 0x90);
  std::vector<uint8_t> cut(marker.begin(), marker.end());
  const TManagerImage t = testing::TestTemplate();
  // A good start, but 1000 of the 2048 bytes, so that the length is what refuses it.
  cut.insert(cut.end(), t.Bytes.begin(), t.Bytes.begin() + 1000);
  return {
      {"WithoutMarker", testing::FillerBytes(10000, 5),
       "die Kennung der Bootmanager-Vorlage fehlt"},
      {"Empty", {}, "die Kennung der Bootmanager-Vorlage fehlt"},
      {"OtherCodeBehindTheMarker", otherCode, "kein Bootmanager (B8h 03h 00h)"},
      {"CutShort", cut, "endet mitten in der Bootmanager-Vorlage"},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, UpgradeBadProgram, ::testing::ValuesIn(BadPrograms()),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(Upgrade, ReadErrorOfTheNewProgramFile) {
  files.ReadError = EIO;
  // Limits the fault to one of the two program files, so that the message shows which read failed.
  files.ReadErrorOnly = paths.NewProgramFile;
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_NE(err.str().find("\"" + paths.NewProgramFile +
                           "\" konnte nicht gelesen werden: Input/output error"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  ExpectFilesUntouched();
}

TEST_F(Upgrade, ReadErrorOfTheOldProgramFile) {
  files.ReadError = EIO;
  files.ReadErrorOnly = paths.OldProgramFile;
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_NE(err.str().find("\"" + paths.OldProgramFile +
                           "\" konnte nicht gelesen werden: Input/output error"),
            std::string::npos)
      << err.str();
  // The old program too is read before the disk is, so this error comes in time to leave
  // everything alone.
  EXPECT_TRUE(disk.Attempts().empty());
  ExpectFilesUntouched();
}

TEST_F(Upgrade, FailedRenameKeepsTheOldProgram) {
  // The rename comes after the disk writes. The message has to say that the boot manager is
  // already new, because the files no longer match it.
  files.RenameError = EACCES;
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(out.str().find("erfolgreich"), std::string::npos);
  EXPECT_NE(err.str().find("konnte nicht in \"" + paths.ProgramFile +
                           "\" umbenannt werden: Permission denied"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("schon erneuert"), std::string::npos);
  EXPECT_EQ(testing::Sectors2To5(disk), ExpectedImage());
  ExpectFilesUntouched();
  // The failed rename is logged and no delete follows: the old program may go only when the new
  // one is in place.
  EXPECT_EQ(files.Log,
            std::vector<std::string>{"rename " + paths.NewProgramFile + " " + paths.ProgramFile});
}

TEST_F(Upgrade, FailedDeleteLeavesTheNewProgramInPlace) {
  // The rename has been done by then and is not taken back, so the old program and the new one are
  // both left under their own names.
  files.RemoveError = EPERM;
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_EQ(out.str().find("erfolgreich"), std::string::npos);
  EXPECT_NE(err.str().find("Die alte Version \"" + paths.OldProgramFile +
                           "\" konnte nicht gelöscht werden: Operation not permitted"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(testing::ReadFileBytes(paths.ProgramFile), newProgram);
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
  EXPECT_FALSE(testing::FileExists(paths.NewProgramFile));
}

TEST_F(Upgrade, OldProgramUnderTheNewNameIsReplacedInOneStep) {
  ASSERT_EQ(::rename(paths.OldProgramFile.c_str(), paths.ProgramFile.c_str()), 0);
  paths.OldProgramFile = paths.ProgramFile;
  ASSERT_EQ(Run(), kExitOk) << err.str();
  EXPECT_EQ(out.str(), kSuccessText);
  EXPECT_EQ(testing::ReadFileBytes(paths.ProgramFile), newProgram);
  EXPECT_FALSE(testing::FileExists(paths.NewProgramFile));
  // The rename may replace the target here because the target is the old program. No delete may
  // follow, since that path now holds the new program.
  EXPECT_EQ(files.Log, std::vector<std::string>{"rename " + paths.NewProgramFile + " " +
                                                paths.ProgramFile + " replacing"});
}

TEST_F(Upgrade, AnotherFileUnderTheNewNameIsNotOverwritten) {
  const std::vector<uint8_t> other = {'k', 'e', 'e', 'p'};
  // This file is not the old program, so the name is not free to be replaced, and the refusal
  // comes before the disk is changed.
  testing::WriteFileBytes(paths.ProgramFile, other);
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_NE(err.str().find("Es gibt schon eine andere Datei"), std::string::npos) << err.str();
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  EXPECT_EQ(testing::ReadFileBytes(paths.ProgramFile), other);
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
  EXPECT_EQ(testing::ReadFileBytes(paths.NewProgramFile), newProgram);
}

TEST_F(Upgrade, OldProgramNamedAsTheNewOneIsRefused) {
  // If this went on, the file to install would also be the file to delete.
  paths.OldProgramFile = paths.NewProgramFile;
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_NE(err.str().find("sind dieselbe Datei"), std::string::npos) << err.str();
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  EXPECT_EQ(testing::ReadFileBytes(paths.NewProgramFile), newProgram);
  EXPECT_TRUE(files.Log.empty());
}

TEST_F(Upgrade, OldProgramLinkedUnderTheNewNameLeavesNoOldCopy) {
  // The old program is one file under two names, one of them the new name: the rename
  // replaces that one, and the other name, still the old version, is deleted.
  ASSERT_EQ(::link(paths.OldProgramFile.c_str(), paths.ProgramFile.c_str()), 0);
  // A rename replaces a name and not the file behind it, so the second link to the old program
  // would survive without the delete.
  ASSERT_EQ(Run(), kExitOk) << err.str();
  ExpectFilesReplaced();
  EXPECT_EQ(files.Log, (std::vector<std::string>{"rename " + paths.NewProgramFile + " " +
                                                     paths.ProgramFile + " replacing",
                                                 "remove " + paths.OldProgramFile}));
}

TEST_F(Upgrade, AFailedSectorPutsTheOldBootManagerBack) {
  int sectorThreeWrites = 0;
  disk.SetFailRule([&](const TFaultDisk::TAttempt& a, int) -> uint8_t {
    // The counter moves only on writes to sector 3, because the conditions before it are tested
    // first. Its first five writes fail, which uses up the attempts of the upgrade; the sixth,
    // which puts the old sector back, succeeds.
    return a.Op == TOp::Write && a.SectorByte == 3 && ++sectorThreeWrites <= 5 ? 0x20 : 0;
  });
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_NE(err.str().find("Sektor 3 konnte nicht geschrieben werden (Status 20h"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("Der alte Bootmanager wurde wiederhergestellt"), std::string::npos)
      << err.str();
  // Sectors 5 and 4 had been written and are old again. The marks in sector 1 stay, as they do
  // when sector 2 fails.
  EXPECT_EQ(testing::TrackZero(disk), TrackZeroWith(MarkedSector1()));
  ExpectFilesUntouched();
}

TEST_F(Upgrade, AHalfWrittenTrackZeroIsRefusedAndNothingWritten) {
  // An earlier upgrade stopped after sectors 5 and 4: the old boot manager in sectors 2 and 3
  // goes on with a sector 4 of the new one.
  TManagerImage fresh = ExpectedImage();
  // Sector() counts from 0 and ManagerSector() takes the number on the disk, so Sector(4) is
  // sector 5.
  std::copy(ManagerSector(fresh, 5).begin(), ManagerSector(fresh, 5).end(), disk.Sector(4).begin());
  std::copy(ManagerSector(fresh, 4).begin(), ManagerSector(fresh, 4).end(), disk.Sector(3).begin());
  // Compared with this state and not with trackBefore: the upgrade must leave the mixture as it
  // found it and not try to repair it.
  const std::vector<uint8_t> half = testing::TrackZero(disk);
  EXPECT_EQ(Run(), kExitFailed);
  EXPECT_NE(err.str().find("Spur 0 ist nur halb geschrieben"), std::string::npos) << err.str();
  EXPECT_EQ(testing::TrackZero(disk), half);
  ExpectFilesUntouched();
}

TEST_F(Upgrade, TrackZeroChangedByAnotherProgramIsNotWritten) {
  // Another program writes sector 1 after the upgrade read it, just before its first write.
  disk.SetFailRule([this](const TFaultDisk::TAttempt& a, int number) -> uint8_t {
    // The rule returns 0 and so fails no transfer; it serves to change the disk in the middle of
    // the run. By this attempt sector 1 has been read, so the check before the first write must
    // find the changed byte.
    if (a.Op == TOp::Read && number == 3) disk.Sector(0)[0x1BE] ^= 0x01;
    return 0;
  });
  // The other program's change has to survive alone, without the upgrade's marks in sector 1.
  const std::vector<uint8_t> changed = [this] {
    std::vector<uint8_t> t = trackBefore;
    t[0x1BE] ^= 0x01;
    return t;
  }();
  out.str("");
  err.str("");
  EXPECT_EQ(RunUpdate(disk, files, paths, out, err), kExitFailed);
  EXPECT_EQ(testing::TrackZero(disk), changed);
  EXPECT_NE(err.str().find("von einem anderen Programm verändert"), std::string::npos) << err.str();
  ExpectFilesUntouched();
}

}  // namespace
}  // namespace veldor

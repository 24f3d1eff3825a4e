#include "app/install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

#include "app/install_checks.h"
#include "app/install_compose.h"
#include "app/refresh.h"
#include "app/tables.h"
#include "app/track_zero_commands.h"
#include "tests/support/fault_disk.h"
#include "tests/support/loop_device.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/table_lines_oracle.h"
#include "tests/support/test_dir.h"
#include "tests/support/track_zero_write.h"
#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

using testing::TFaultDisk;
using testing::TScriptedPrompts;
using TOp = TFaultDisk::TOp;

const TDriveGeometry kGeometry{19, 15, 63};  // 20 cylinders of 1008 sectors
constexpr int32_t kCylinder = 16 * 63;

// A partition of whole cylinders first..last (first >= 1) with the given type and byte 0.
TPartitionEntry Partition(uint8_t type, int first, int last, uint8_t boot = 0) {
  TPartitionEntry e;
  SetEntryRange(kGeometry, e, first * kCylinder, (last + 1) * kCylinder - 1);
  e.SysType = type;
  e.BootIndicator = boot;
  return e;
}

// A sector 1 that another program wrote: its own code, the given boot table, the signature.
TMasterBoot ForeignMasterBoot(const std::array<TPartitionEntry, 4>& slots) {
  TMasterBoot mb;
  for (size_t i = 0; i < mbr_offset::kBootTable; ++i) mb.Bytes[i] = static_cast<uint8_t>(i * 7);
  for (int d = 1; d <= kBootSlots; ++d) mb.SetBootSlot(d, slots[static_cast<size_t>(d - 1)]);
  mb.Bytes[510] = 0x55;
  mb.Bytes[511] = 0xAA;
  return mb;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Bytes(std::span<const uint8_t> s) {
  return {s.begin(), s.end()};
}

// The disk, the program-wide state read from it as at start-up, and a scratch directory.
class InstallTest : public ::testing::Test {
 protected:
  InstallTest() : disk_(kGeometry, 20 * kCylinder) {
    dir_ = testing::MakeTestDir("veldor-install");
  }
  ~InstallTest() override { testing::RemoveTestDir(dir_); }

  void PutTrackZero(const TMasterBoot& mb, const TManagerImage* mi = nullptr) {
    std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk_.Sector(0).begin());
    if (mi) std::copy(mi->Bytes.begin(), mi->Bytes.end(), disk_.Sector(1).begin());
    original_ = Bytes({disk_.Data().data(), 5 * kSectorSize});
  }

  // Start-up: read track 0, the installed test, the lists and commands as the main window has.
  void Start() {
    state_.TrackZero = TTrackZeroWriter(disk_);
    state_.Geometry = kGeometry;
    RefreshFromDisk(state_, TRefreshCause::StartUp);
    disk_.ClearAttempts();
  }

  // Moves the lines of the given boot-table slots to the right, in that order.
  void Choose(TInstallBehaviour& dialog, std::initializer_list<int> slots) {
    for (int d : slots) {
      const auto& left = dialog.BootSlots;
      for (size_t i = 0; i < left.size(); ++i)
        if (left[i] == d) dialog.BootSlotList.Focused = static_cast<int>(i);
      dialog.MoveRight();
    }
  }

  std::vector<uint8_t> TrackZeroOnDisk() { return Bytes({disk_.Data().data(), 5 * kSectorSize}); }
  std::string FilePath(const char* name) const { return (dir_ / name).string(); }

  TFaultDisk disk_;
  TProgramState state_;
  TScriptedPrompts prompts_;
  std::filesystem::path dir_;
  std::vector<uint8_t> original_;
};

// --- ArrangeBootTable and the moves into the primary table -------------------------------

struct TArrangeCase {
  const char* Name;
  std::array<uint8_t, 4> Types;  // boot table before; 0 = free
  std::vector<int> Chosen;       // slots moved, in order
  std::array<int, 4> Expected;   // old slot now in each new slot; 0 = free
};
// Test names and failure messages show the case by its name.
void PrintTo(const TArrangeCase& c, std::ostream* os) {
  *os << c.Name;
}

class ArrangeTest : public ::testing::TestWithParam<TArrangeCase> {};

TEST_P(ArrangeTest, MovesTheChosenSlotsAndArrangesTheRest) {
  const TArrangeCase& c = GetParam();
  std::array<TPartitionEntry, 4> slots{};
  for (size_t i = 0; i < 4; ++i)
    if (c.Types[i])
      slots[i] = Partition(c.Types[i], 1 + 4 * static_cast<int>(i), 4 + 4 * static_cast<int>(i),
                           i == 1 ? 0x80 : 0);
  const TMasterBoot current = ForeignMasterBoot(slots);
  TMasterBoot fresh;
  ASSERT_TRUE(ComposeInstallMasterBoot(current, c.Chosen, fresh));

  EXPECT_TRUE(std::equal(fresh.Bytes.begin(), fresh.Bytes.begin() + mbr_offset::kPrimaryTable,
                         MasterBootTemplate().Bytes.begin()))
      << "the loader area comes from the template";
  for (size_t i = 0; i < c.Chosen.size(); ++i) {
    TPartitionEntry expected = slots[static_cast<size_t>(c.Chosen[i] - 1)];
    expected.BootIndicator |= 0x80;
    EXPECT_EQ(fresh.PrimarySlot(static_cast<int>(i) + 1), expected) << "entry " << i + 1;
  }
  EXPECT_EQ(fresh.PrimarySlot(static_cast<int>(c.Chosen.size()) + 1), TPartitionEntry{});
  for (int d = 1; d <= 4; ++d) {
    const int from = c.Expected[static_cast<size_t>(d - 1)];
    EXPECT_EQ(fresh.BootSlot(d), from ? slots[static_cast<size_t>(from - 1)] : TPartitionEntry{})
        << "boot table slot " << d;
  }
  EXPECT_EQ(fresh.Bytes[510], 0x55);
  EXPECT_EQ(fresh.Bytes[511], 0xAA);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangeTest,
    ::testing::Values(
        TArrangeCase{"Fat16ThenExtended", {0x04, 0x05, 0, 0}, {1}, {2, 0, 0, 0}},
        TArrangeCase{"TwoBigdosSecondFirst", {0x06, 0x06, 0, 0}, {2, 1}, {0, 0, 0, 0}},
        TArrangeCase{"ExtendedDummyDummyFat16", {0x05, 0xFF, 0xFF, 0x04}, {4}, {1, 0, 3, 2}},
        TArrangeCase{"DummyFat16FreeExtended", {0xFF, 0x04, 0, 0x05}, {2}, {4, 0, 0, 1}},
        TArrangeCase{"FourPartitionsFirstChosen", {0x06, 0x07, 0x01, 0x04}, {1}, {4, 0, 3, 2}},
        // Slots 2 and 4 both used after the rules: slot 2 goes to the free slot 3.
        TArrangeCase{"FourPartitionsThirdChosen", {0x06, 0x07, 0x01, 0x04}, {3}, {4, 0, 1, 2}},
        TArrangeCase{"OnlyPartitionChosen", {0, 0x06, 0, 0}, {2}, {0, 0, 0, 0}}),
    [](const auto& c) { return std::string(c.param.Name); });

TEST(ArrangeBootTable, RefusesWhenNoSlotIsFreeForTheLastSelection) {
  TMasterBoot mb;
  for (int d = 1; d <= 4; ++d) mb.SetBootSlot(d, Partition(0x06, d, d));
  EXPECT_FALSE(ArrangeBootTable(mb));
}

TEST(ComposeManagerImage, NamesOneLinePerMovedEntryByType) {
  const TMasterBoot current =
      ForeignMasterBoot({Partition(0x06, 1, 4), Partition(0x06, 5, 8, 0x80), {}, {}});
  TMasterBoot fresh;
  ASSERT_TRUE(ComposeInstallMasterBoot(current, {2, 1}, fresh));
  TManagerImage mi;
  ComposeManagerImage(fresh, mi);
  EXPECT_EQ(CountPrimaryEntries(mi), 2);
  EXPECT_EQ(GetEntryName(mi, 1), " BIGDOS");
  EXPECT_EQ(GetEntryName(mi, 2), " BIGDOS");
  EXPECT_EQ(GetAutobootTime(mi), 60);
  EXPECT_EQ(GetDefaultEntry(mi), 0);
  EXPECT_FALSE(GetThruboot(mi));
}

// --- Move > and Move < ---------------------------------------------------------------

TEST_F(InstallTest, MoveRightRefusesExtendedDummyAndUnusedLines) {
  PutTrackZero(ForeignMasterBoot({Partition(0x05, 1, 4), Partition(0xFF, 5, 8), {}, {}}));
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  const TLineList before = dialog.BootSlotList.Lines;
  for (int focused : {0, 1, 2}) {
    dialog.BootSlotList.Focused = focused;
    prompts_.MessageAnswers.push_back(TAnswer::Ok);
    dialog.MoveRight();
    ASSERT_EQ(prompts_.Messages.size(), static_cast<size_t>(focused + 1));
    EXPECT_EQ(prompts_.Messages.back().Text, "That makes no sense!");
    EXPECT_EQ(prompts_.Messages.back().Kind, TMessageKind::Error);
    EXPECT_EQ(prompts_.Messages.back().Buttons, TButtons::Ok);
  }
  EXPECT_EQ(dialog.BootSlotList.Lines, before);
  EXPECT_TRUE(dialog.ChosenList.Lines.empty());
}

TEST_F(InstallTest, MovedLinesKeepTheirOrderAndComeBackAtTheEnd) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), Partition(0x04, 5, 8), {}, {}}));
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  const TLineList lines = dialog.BootSlotList.Lines;
  Choose(dialog, {2, 1});
  EXPECT_EQ(dialog.ChosenList.Lines, (TLineList{lines[1], lines[0]}));
  EXPECT_EQ(dialog.BootSlotList.Lines, (TLineList{lines[2], lines[3]}));
  EXPECT_EQ(dialog.BootSlotList.Focused, 0);
  EXPECT_EQ(dialog.ChosenList.Focused, 0);

  dialog.ChosenList.Focused = 1;  // slot 1's line goes back behind the others
  dialog.MoveLeft();
  EXPECT_EQ(dialog.BootSlotList.Lines, (TLineList{lines[2], lines[3], lines[0]}));
  EXPECT_EQ(dialog.ChosenList.Lines, (TLineList{lines[1]}));
  dialog.MoveLeft();
  dialog.MoveLeft();  // nothing left on the right: no change
  EXPECT_EQ(dialog.BootSlotList.Lines, (TLineList{lines[2], lines[3], lines[0], lines[1]}));
  EXPECT_TRUE(prompts_.Messages.empty());
}

// --- Ok on a disk without the boot manager -------------------------------------------

TEST_F(InstallTest, OkSavesTheOldSectorBeforeWritingTheBootManager) {
  const TMasterBoot old =
      ForeignMasterBoot({Partition(0x04, 1, 4, 0x80), Partition(0x05, 5, 19), {}, {}});
  PutTrackZero(old);
  Start();
  int hookCalls = 0;
  state_.AfterTrackZeroWritten = [&] {
    ++hookCalls;
    return std::string();
  };
  const std::string backup = FilePath("BOOTSECT.ORG");
  // At the first write to the disk the backup must already hold the old sector 1.
  std::vector<uint8_t> fileAtFirstWrite;
  bool sawWrite = false;
  disk_.SetFailRule([&](const TFaultDisk::TAttempt& a, int) -> uint8_t {
    if (a.Op == TOp::Write && !sawWrite) {
      sawWrite = true;
      fileAtFirstWrite = ReadFile(backup);
    }
    return 0;
  });

  TInstallBehaviour dialog(state_, prompts_);
  EXPECT_TRUE(dialog.SaveOldTable);
  Choose(dialog, {1});
  prompts_.FileAnswers.push_back(backup);
  prompts_.MessageAnswers.push_back(TAnswer::Yes);
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);

  EXPECT_EQ(prompts_.FileTitles, (std::vector<std::string>{"Save Bootsector"}));
  EXPECT_EQ(prompts_.FileProposals, (std::vector<std::string>{"BOOTSECT.ORG"}));
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_EQ(prompts_.Messages[0].Text, "Activate Boot-Manager now?");
  EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_EQ(prompts_.Messages[0].Buttons, TButtons::YesNoCancel);
  ASSERT_TRUE(sawWrite);
  EXPECT_EQ(fileAtFirstWrite, Bytes(old.Bytes));
  EXPECT_EQ(ReadFile(backup), Bytes(old.Bytes));
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(state_.Tables.MasterBoot(), old) << "Ok does not change the sector 1 in memory";

  TMasterBoot written;
  std::copy_n(disk_.Sector(0).begin(), 512, written.Bytes.begin());
  TPartitionEntry entry = old.BootSlot(1);
  EXPECT_EQ(written.PrimarySlot(1), entry);  // byte 0 was 80h already
  EXPECT_EQ(written.BootSlot(1), old.BootSlot(2));
  for (int d = 2; d <= 4; ++d) EXPECT_EQ(written.BootSlot(d), TPartitionEntry{});
  TManagerImage manager;
  std::copy_n(disk_.Data().begin() + 512, 2048, manager.Bytes.begin());
  EXPECT_TRUE(IsInstalled(manager));
  EXPECT_EQ(CountPrimaryEntries(manager), 1);
  EXPECT_EQ(GetEntryName(manager, 1), " FAT 16");
  TManagerImage stamped = state_.Tables.Manager();
  StampPairingRecord(written, stamped);
  EXPECT_EQ(manager, stamped) << "as composed, with the record that ties it to sector 1";

  dialog.Close();
  EXPECT_EQ(prompts_.Beeps, 1);
  EXPECT_TRUE(state_.Installed);
  EXPECT_EQ(state_.Tables.MasterBoot(), written);
  EXPECT_EQ(BootLines(state_.Tables.Model()), BootLines(ModelFromImages(written, {}, false)));
  EXPECT_EQ(PrimaryLines(state_.Tables.Model()), testing::PrimaryTableLines(written, manager));
  EXPECT_EQ(PrimaryLines(state_.Tables.Model()).size(), 1u);
  for (TAction c : {TAction::Add, TAction::Edit, TAction::Remove, TAction::Save, TAction::Dummy,
                    TAction::Install, TAction::Deinstall})
    EXPECT_TRUE(state_.Commands.IsEnabled(c)) << c;
}

TEST_F(InstallTest, OkNoOkComposesTheSameImagesAndSavesAgain) {
  const TMasterBoot old =
      ForeignMasterBoot({Partition(0x06, 1, 4), Partition(0x06, 5, 8, 0x80), {}, {}});
  PutTrackZero(old);
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {2, 1});
  const std::string backup = FilePath("old.bin");
  prompts_.FileAnswers = {backup, backup};
  prompts_.MessageAnswers = {TAnswer::No, TAnswer::Yes};

  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  EXPECT_EQ(TrackZeroOnDisk(), original_);
  const TManagerImage first = state_.Tables.Manager();
  ASSERT_TRUE(std::filesystem::remove(backup));

  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(state_.Tables.Manager(), first);
  EXPECT_EQ(ReadFile(backup), Bytes(old.Bytes)) << "written again by the second Ok";
  EXPECT_EQ(prompts_.FileTitles.size(), 2u);
  TMasterBoot written;
  std::copy_n(disk_.Sector(0).begin(), 512, written.Bytes.begin());
  EXPECT_EQ(written.PrimarySlot(1).FirstSector, old.BootSlot(2).FirstSector);
  EXPECT_EQ(written.PrimarySlot(2).BootIndicator, 0x80);
}

TEST_F(InstallTest, OkNoThenCancelLeavesTrackZeroAndTheWindowAsTheyWere) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}}));
  Start();
  {
    TInstallBehaviour dialog(state_, prompts_);
    Choose(dialog, {1});
    dialog.SaveOldTable = false;
    prompts_.MessageAnswers = {TAnswer::No};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
    EXPECT_TRUE(IsInstalled(state_.Tables.Manager())) << "composed, not written";
    dialog.Close();
  }
  EXPECT_TRUE(prompts_.FileTitles.empty());
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  EXPECT_EQ(TrackZeroOnDisk(), original_);
  EXPECT_FALSE(state_.Installed);
  EXPECT_FALSE(IsInstalled(state_.Tables.Manager()));
  EXPECT_EQ(BootLines(state_.Tables.Model()),
            BootLines(ModelFromImages(state_.Tables.MasterBoot(), {}, false)));
  EXPECT_TRUE(PrimaryLines(state_.Tables.Model()).empty());
  for (TAction c : {TAction::Add, TAction::Edit, TAction::Remove, TAction::Reload, TAction::Save,
                    TAction::Dummy, TAction::Deinstall})
    EXPECT_FALSE(state_.Commands.IsEnabled(c)) << c;
  EXPECT_TRUE(state_.Commands.IsEnabled(TAction::Install));
  EXPECT_EQ(prompts_.Beeps, 1);
}

TEST_F(InstallTest, CancelledFileDialogInstallsWithoutBackup) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}}));
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {std::nullopt};
  prompts_.MessageAnswers = {TAnswer::Yes};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_EQ(disk_.Sector(1)[0], 0xB8);
}

TEST_F(InstallTest, TheDiskIdentifierAndTheTwoBytesAfterItStay) {
  TMasterBoot old = ForeignMasterBoot({Partition(0x83, 1, 4, 0x80), Partition(0x83, 5, 9), {}, {}});
  const std::array<uint8_t, 6> identifier{0x78, 0x56, 0x34, 0x12, 0x00, 0x00};
  std::copy(identifier.begin(), identifier.end(), old.Bytes.begin() + 0x1B8);
  PutTrackZero(old);
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  dialog.SaveOldTable = false;
  Choose(dialog, {1, 2});
  prompts_.MessageAnswers = {TAnswer::Yes};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  ASSERT_EQ(disk_.Sector(1)[0], 0xB8);
  const auto sector = disk_.Sector(0);
  EXPECT_TRUE(std::equal(identifier.begin(), identifier.end(), sector.begin() + 0x1B8));
  // The rest of slot 13 stays the template's, so the boot manager never sees an entry there.
  const auto& t = MasterBootTemplate().Bytes;
  EXPECT_TRUE(std::equal(t.begin() + 0x1AE, t.begin() + 0x1B8, sector.begin() + 0x1AE));
  EXPECT_EQ(Bytes(sector.subspan(0, 0xEE)), Bytes(std::span(t).subspan(0, 0xEE)));
}

TEST_F(InstallTest, OkWithNothingChosenDoesNothing) {
  for (bool installed : {false, true}) {
    PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}}));
    Start();
    state_.Installed = installed;
    TInstallBehaviour dialog(state_, prompts_);
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen) << installed;
  }
  EXPECT_TRUE(prompts_.Messages.empty());
  EXPECT_TRUE(prompts_.FileTitles.empty());
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

TEST_F(InstallTest, CancelAsksOnlyWhilePartitionsWaitForOk) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), Partition(0x04, 5, 8), {}, {}}));
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  EXPECT_TRUE(dialog.MayCancel()) << "nothing moved";
  Choose(dialog, {2});
  dialog.MoveLeft();
  EXPECT_TRUE(dialog.MayCancel()) << "moved and taken back";
  EXPECT_TRUE(prompts_.Messages.empty());

  Choose(dialog, {1});
  prompts_.MessageAnswers = {TAnswer::No, TAnswer::Cancel, TAnswer::Yes};
  EXPECT_FALSE(dialog.MayCancel());
  EXPECT_FALSE(dialog.MayCancel());
  EXPECT_TRUE(dialog.MayCancel());
  ASSERT_EQ(prompts_.Messages.size(), 3u);
  EXPECT_EQ(prompts_.Messages[0].Text,
            "The changes to the boot table are not saved.\nClose Install and drop them?");
  EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Confirmation);
  EXPECT_EQ(prompts_.Messages[0].Buttons, TButtons::YesNoCancel);
  EXPECT_EQ(dialog.ChosenSlots, std::vector<int>{1}) << "asking changes nothing";
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

struct TNothingToInstallCase {
  const char* Name;
  std::array<TPartitionEntry, 4> Slots;
  bool Installed;
  bool Told;  // Ok says that there is nothing to install
};
void PrintTo(const TNothingToInstallCase& c, std::ostream* os) {
  *os << c.Name;
}

class NothingToInstallTest : public InstallTest,
                             public ::testing::WithParamInterface<TNothingToInstallCase> {};

TEST_P(NothingToInstallTest, OkWithoutAPartitionToChooseSaysWhatToDo) {
  const TNothingToInstallCase& c = GetParam();
  PutTrackZero(ForeignMasterBoot(c.Slots));
  Start();
  state_.Installed = c.Installed;
  TInstallBehaviour dialog(state_, prompts_);
  if (c.Told) prompts_.MessageAnswers = {TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  if (c.Told) {
    ASSERT_EQ(prompts_.Messages.size(), 1u);
    EXPECT_EQ(prompts_.Messages[0].Text, kNothingToInstallText);
    EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Information);
    EXPECT_EQ(prompts_.Messages[0].Buttons, TButtons::Ok);
    EXPECT_NE(prompts_.Messages[0].Text.find("Move >"), std::string::npos);
  } else {
    EXPECT_TRUE(prompts_.Messages.empty());
  }
  EXPECT_TRUE(prompts_.FileTitles.empty());
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  EXPECT_EQ(TrackZeroOnDisk(), original_);
}

INSTANTIATE_TEST_SUITE_P(
    Install, NothingToInstallTest,
    ::testing::Values(
        TNothingToInstallCase{"BlankDisk", {}, false, true},
        TNothingToInstallCase{"OnlyExtendedAndDummy",
                              {{Partition(0x05, 1, 9), {}, Partition(0xFF, 10, 19), {}}},
                              false,
                              true},
        // A partition that could be moved: the choice is the user's, as before.
        TNothingToInstallCase{
            "APartitionNotMoved", {{{}, {}, Partition(0x06, 1, 4), {}}}, false, false},
        TNothingToInstallCase{"BlankDiskInstalled", {}, true, false}),
    [](const auto& c) { return std::string(c.param.Name); });

TEST_F(InstallTest, APartitionMovedAndBackIsStillThereToChoose) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}}));
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  dialog.MoveLeft();
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  EXPECT_TRUE(prompts_.Messages.empty());
}

// --- Refusals and the backup that cannot be written ----------------------------------

struct TBackupFailure {
  const char* Name;
  std::string Path;  // "@" stands for the scratch directory
  const char* Reason;
  bool Asked = false;  // not a regular file: a question comes first, answered Yes
};
// Test names and failure messages show the case by its name.
void PrintTo(const TBackupFailure& c, std::ostream* os) {
  *os << c.Name;
}

class BackupFailureTest : public InstallTest,
                          public ::testing::WithParamInterface<TBackupFailure> {};

TEST_P(BackupFailureTest, StopsTheInstallationAndNamesFileAndReason) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}}));
  Start();
  std::string path = GetParam().Path;
  if (path.starts_with("@")) path = dir_.string() + path.substr(1);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {path};
  prompts_.MessageAnswers = {TAnswer::Ok};
  if (GetParam().Asked) prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  ASSERT_EQ(prompts_.Messages.size(), GetParam().Asked ? 2u : 1u);
  const auto& m = prompts_.Messages.back();
  EXPECT_EQ(m.Kind, TMessageKind::Error);
  EXPECT_NE(m.Text.find(path), std::string::npos) << m.Text;
  EXPECT_NE(m.Text.find(GetParam().Reason), std::string::npos) << m.Text;
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  EXPECT_FALSE(IsInstalled(state_.Tables.Manager())) << "nothing composed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupFailureTest,
    ::testing::Values(TBackupFailure{"NoSuchDirectory", "@/missing/BOOTSECT.ORG",
                                     "No such file or directory"},
                      TBackupFailure{"IsADirectory", "@", "Is a directory"},
                      TBackupFailure{"DiskFull", "/dev/full", "No space left on device", true}),
    [](const auto& c) { return std::string(c.param.Name); });

// A file under the chosen name may be another disk's backup: it is replaced only on Yes.
TEST_F(InstallTest, AnExistingBackupFileIsReplacedOnlyWhenTheUserSaysYes) {
  const TMasterBoot foreign = ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}});
  PutTrackZero(foreign);
  Start();
  const std::string path = FilePath("BOOTSECT.ORG");
  const std::vector<uint8_t> other(512, 0x5A);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(other.data()),
             static_cast<std::streamsize>(other.size()));

  for (TAnswer answer : {TAnswer::No, TAnswer::Cancel}) {
    TInstallBehaviour dialog(state_, prompts_);
    Choose(dialog, {1});
    prompts_.FileAnswers = {path};
    prompts_.MessageAnswers = {answer};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
    ASSERT_FALSE(prompts_.Messages.empty());
    EXPECT_EQ(prompts_.Messages.back().Kind, TMessageKind::Confirmation);
    EXPECT_NE(prompts_.Messages.back().Text.find(path), std::string::npos);
    EXPECT_EQ(ReadFile(path), other) << "kept";
    EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  }

  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.Messages.clear();
  prompts_.FileAnswers = {path};
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};  // replace it; activate now
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(ReadFile(path), Bytes(foreign.Bytes));
  EXPECT_EQ(disk_.Sector(1)[0], 0xB8) << "the boot manager is on the disk";
  EXPECT_EQ(disk_.Sector(1)[1], 0x03);
  std::error_code ec;
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_, ec)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
}

struct TRefusalCase {
  const char* Name;
  TPartitionEntry Slot3;
  const char* Says;  // part of the message; empty when the disk is fine
};
// Test names and failure messages show the case by its name.
void PrintTo(const TRefusalCase& c, std::ostream* os) {
  *os << c.Name;
}

TPartitionEntry Raw(uint8_t type, uint8_t startHead, uint8_t startSector, uint32_t first,
                    uint32_t count) {
  TPartitionEntry e;
  e.SysType = type;
  e.StartHead = startHead;
  e.StartSector = startSector;
  e.EndHead = 15;
  e.EndSector = 63;
  e.EndCylinder = 3;
  e.FirstSector = first;
  e.SectorCount = count;
  return e;
}

class RefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTest, FindsWhatTheBootManagerWouldDestroy) {
  const TMasterBoot mb = ForeignMasterBoot({Partition(0x06, 4, 8), {}, GetParam().Slot3, {}});
  const std::string why = InstallRefusal(kGeometry, mb);
  if (*GetParam().Says == '\0') {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(GetParam().Says), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        TRefusalCase{"GptProtective", Raw(0xEE, 0, 2, 1, 20159), "GPT protective entry"},
        TRefusalCase{"StartsInSectorTwo", Raw(0x06, 0, 2, 1, 4031), "slot 3 covers sectors 2 to 5"},
        TRefusalCase{"StartsInSectorOne", Raw(0x06, 0, 1, 0, 4032), "slot 3 covers sectors 2 to 5"},
        // Address fields of zeros: only the linear fields say where it lies.
        TRefusalCase{"LinearFieldsOnly",
                     [] {
                       TPartitionEntry e;
                       e.SysType = 0x83;
                       e.FirstSector = 4;
                       e.SectorCount = 100;
                       return e;
                     }(),
                     "slot 3 covers sectors 2 to 5"},
        TRefusalCase{"StartsInSectorSix", Raw(0x06, 0, 6, 5, 4027), ""},
        TRefusalCase{"StartsAtHeadOne", Raw(0x06, 1, 1, 63, 3969), ""},
        TRefusalCase{"UnusedSlotIgnored", Raw(0x00, 0, 2, 1, 100), ""}),
    [](const auto& c) { return std::string(c.param.Name); });

TEST_F(InstallTest, RefusedDiskGetsAMessageAndNothingIsWritten) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), Raw(0xEE, 0, 2, 1, 20159), {}, {}}));
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.MessageAnswers = {TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Error);
  EXPECT_NE(prompts_.Messages[0].Text.find("GPT"), std::string::npos);
  EXPECT_TRUE(prompts_.FileTitles.empty());
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

TEST_F(InstallTest, UnreadTrackZeroIsNotInstalledOver) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), {}, {}, {}}));
  disk_.FailTrackZero(TOp::Read, 2, kStatusControllerFailure);
  Start();
  ASSERT_FALSE(state_.TrackZeroReadOk);
  disk_.SetFailRule(nullptr);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.MessageAnswers = {TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_NE(prompts_.Messages[0].Text.find("could not be read"), std::string::npos);
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

TEST(HoldsForeignData, OnlyDataThatIsNeitherZerosNorOurs) {
  TManagerImage mi;
  EXPECT_FALSE(HoldsForeignData(mi));
  mi.Bytes[2047] = 1;
  EXPECT_TRUE(HoldsForeignData(mi));
  mi.Bytes[0] = 0xB8;
  mi.Bytes[1] = 0x03;
  EXPECT_FALSE(HoldsForeignData(mi));
}

TEST(HoldsForeignData, WhatAStoppedInstallOfOursLeftIsOurs) {
  // An install stopped before sector 2: sectors 3 to 5 of the new boot manager, sector 2 zero.
  TMasterBoot mb;
  ComposeMasterBoot(TMasterBoot{}, mb);
  TManagerImage fresh;
  ComposeManagerImage(mb, fresh);
  StampPairingRecord(mb, fresh);
  TManagerImage left = fresh;
  std::fill(ManagerSector(left, 2).begin(), ManagerSector(left, 2).end(), uint8_t{0});
  EXPECT_FALSE(HoldsForeignData(left));
  // Another loader's data still in sector 2 is not.
  ManagerSector(left, 2)[0] = 0xEB;
  EXPECT_TRUE(HoldsForeignData(left));
  // Nor is anything without a whole record.
  TManagerImage damaged = fresh;
  std::fill(ManagerSector(damaged, 2).begin(), ManagerSector(damaged, 2).end(), uint8_t{0});
  damaged.Bytes[mgr_offset::kUnused + 30] ^= 1;
  EXPECT_TRUE(HoldsForeignData(damaged));
}

TEST_F(InstallTest, ForeignDataInTheManagerSectorsIsAskedAboutFirst) {
  TManagerImage other;
  for (size_t i = 0; i < other.Bytes.size(); ++i)
    other.Bytes[i] = static_cast<uint8_t>(i % 251 + 1);
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), {}, {}, {}}), &other);
  Start();
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  const std::string backup = FilePath("b.org");

  for (TAnswer answer : {TAnswer::No, TAnswer::Cancel}) {
    prompts_.MessageAnswers = {answer};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  }
  ASSERT_EQ(prompts_.Messages.size(), 2u);
  const auto& q = prompts_.Messages[0];
  EXPECT_EQ(q.Kind, TMessageKind::Warning);
  EXPECT_EQ(q.Buttons, TButtons::YesNoCancel);
  EXPECT_NE(q.Text.find("Sectors 2 to 5"), std::string::npos);
  EXPECT_NE(q.Text.find("not part of the saved boot sector"), std::string::npos);
  EXPECT_TRUE(prompts_.FileTitles.empty());
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);

  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};
  prompts_.FileAnswers = {backup};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(prompts_.Messages.back().Text, "Activate Boot-Manager now?");
  EXPECT_EQ(disk_.Sector(1)[0], 0xB8);
}

// --- Failed writes -------------------------------------------------------------------

TEST_F(InstallTest, FailedSectorOneIsReportedAndTheBootManagerSectorsGoBack) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), {}, {}, {}}));
  Start();
  disk_.FailTrackZero(TOp::Write, 1, kStatusWriteProtected);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  dialog.SaveOldTable = false;
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  ASSERT_EQ(prompts_.Messages.size(), 2u);
  EXPECT_EQ(prompts_.Messages[1].Kind, TMessageKind::Error);
  const std::string& text = prompts_.Messages[1].Text;
  EXPECT_NE(text.find("sector 1: 03h"), std::string::npos) << text;
  EXPECT_NE(text.find("put back"), std::string::npos) << text;
  EXPECT_EQ(TrackZeroOnDisk(), original_);
  // Sectors 5 to 2 of the boot manager, sector 1 last; then the old sectors 2 to 5 again.
  std::vector<uint8_t> order;
  for (const auto& t : disk_.Transfers())
    if (t.Op == TOp::Write) order.push_back(t.SectorByte);
  EXPECT_EQ(order, (std::vector<uint8_t>{5, 4, 3, 2, 1, 2, 3, 4, 5}));
}

// The disk's name leads to another file now: the first write is refused, nothing goes back
// (every write would be refused alike) and the message says why.
TEST_F(InstallTest, ADiskReplacedUnderItsNameIsSaidAndNothingIsPutBack) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), {}, {}, {}}));
  Start();
  disk_.SetFailRule([](const TFaultDisk::TAttempt& a, int) -> uint8_t {
    return a.Op == TOp::Write ? kStatusDiskReplaced : kStatusOk;
  });
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  dialog.SaveOldTable = false;
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
  dialog.Ok();
  ASSERT_EQ(prompts_.Messages.size(), 2u);
  EXPECT_EQ(prompts_.Messages[1].Kind, TMessageKind::Error);
  EXPECT_EQ(prompts_.Messages[1].Text, DiskReplacedText(state_.DiskName, false));
  EXPECT_EQ(TrackZeroOnDisk(), original_);
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 1) << "refused at once, not retried, nothing put back";
}

TEST_F(InstallTest, FailedManagerSectorLeavesSectorOneAndPutsTheOthersBack) {
  for (const uint8_t failing : {uint8_t{2}, uint8_t{3}, uint8_t{5}}) {
    SCOPED_TRACE(int{failing});
    PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), {}, {}, {}}));
    Start();
    disk_.FailTrackZero(TOp::Write, failing, kStatusControllerFailure);
    TInstallBehaviour dialog(state_, prompts_);
    Choose(dialog, {1});
    dialog.SaveOldTable = false;
    prompts_.Messages.clear();
    prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
    const std::string& text = prompts_.Messages.back().Text;
    EXPECT_NE(text.find("sector " + std::to_string(failing) + ": 20h"), std::string::npos) << text;
    EXPECT_NE(text.find("Sector 1 was not changed"), std::string::npos) << text;
    EXPECT_EQ(TrackZeroOnDisk(), original_);
    for (const auto& a : disk_.Attempts())
      if (a.Op == TOp::Write) {
        EXPECT_NE(a.SectorByte, 1) << "sector 1 is never tried";
      }
    disk_.SetFailRule(nullptr);
    disk_.ClearAttempts();
  }
}

TEST_F(InstallTest, FailedPutBackIsSaidToo) {
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 4, 8), {}, {}, {}}));
  Start();
  int sectorFourWrites = 0;
  disk_.SetFailRule([&](const TFaultDisk::TAttempt& a, int) -> uint8_t {
    if (a.Op != TOp::Write) return 0;
    if (a.SectorByte == 3) return kStatusControllerFailure;
    if (a.SectorByte == 4 && ++sectorFourWrites > 1) return kStatusControllerFailure;
    return 0;
  });
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  dialog.SaveOldTable = false;
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  const std::string& text = prompts_.Messages.back().Text;
  EXPECT_EQ(prompts_.Messages.back().Kind, TMessageKind::Error);
  EXPECT_NE(text.find("putting back sectors 2 to 5 failed (sector 3: 20h"), std::string::npos)
      << text;
  EXPECT_NE(text.find(", sector 4: 20h"), std::string::npos) << text;
  // Sector 2 was never written, so the disk is still not taken for installed.
  EXPECT_EQ(disk_.Sector(1)[0], original_[512]);
}

// --- Ok when installed, and the closing steps -----------------------------------------

class InstalledTest : public InstallTest {
 protected:
  // Installs with `entries` partitions in the primary table, through the dialog itself.
  void SetUpInstalled(int entries) {
    TMasterBoot mb = ForeignMasterBoot(
        {Partition(0x06, 1, 1), Partition(0x05, 10, 19), Partition(0x04, 2, 2), {}});
    TMasterBoot fresh;
    ASSERT_TRUE(ComposeInstallMasterBoot(mb, {1}, fresh));
    TManagerImage mi;
    ComposeManagerImage(fresh, mi);
    for (int k = 2; k <= entries; ++k)
      AppendPrimaryEntry(fresh, mi, Partition(0x06, k + 1, k + 1));  // overlaps do not matter here
    SetAutobootTime(mi, 5);
    PutTrackZero(fresh, &mi);
    Start();
    ASSERT_TRUE(state_.Installed);
    ASSERT_EQ(PrimaryLines(state_.Tables.Model()).size(), static_cast<size_t>(entries));
  }
};

TEST_F(InstalledTest, OkChangesNothingAndWarnsWhenThePrimaryTableIsFull) {
  for (int entries : {10, 11, 12}) {
    SetUpInstalled(entries);
    prompts_.Messages.clear();
    TInstallBehaviour dialog(state_, prompts_);
    Choose(dialog, {3});
    ASSERT_EQ(dialog.ChosenList.Lines.size(), 1u);
    if (entries >= 11) prompts_.MessageAnswers = {TAnswer::Ok};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
    if (entries >= 11) {
      ASSERT_EQ(prompts_.Messages.size(), 1u) << entries;
      EXPECT_EQ(prompts_.Messages[0].Text, "Primary partitiontable is full!");
      EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Information);
    } else {
      EXPECT_TRUE(prompts_.Messages.empty());
    }
    dialog.Close();
    EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
    EXPECT_EQ(TrackZeroOnDisk(), original_);
  }
  EXPECT_TRUE(prompts_.FileTitles.empty());
}

TEST_F(InstalledTest, CancelAsksNothingSinceOkLeavesTheBootManagerAsItIs) {
  SetUpInstalled(2);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {3});
  ASSERT_EQ(dialog.ChosenList.Lines.size(), 1u);
  EXPECT_TRUE(dialog.MayCancel());
  EXPECT_TRUE(prompts_.Messages.empty());
}

TEST_F(InstalledTest, CancelShowsTheDiskAgainAndDropsUnsavedChanges) {
  SetUpInstalled(2);
  const TLineList diskPrimary = PrimaryLines(state_.Tables.Model());
  const TLineList diskBoot = BootLines(state_.Tables.Model());
  // Unsaved changes made before the dialog: an entry removed, Save and Edit switched off.
  state_.Tables.RemovePrimaryRow(1);
  state_.Tables.SetBootSlot(1, {});
  state_.Commands.Assign(
      {{TAction::Save, false}, {TAction::Edit, false}, {TAction::Remove, false}});

  TInstallBehaviour dialog(state_, prompts_);
  dialog.Close();
  EXPECT_EQ(PrimaryLines(state_.Tables.Model()), diskPrimary);
  EXPECT_EQ(BootLines(state_.Tables.Model()), diskBoot);
  EXPECT_EQ(GetAutobootTime(state_.Tables.Manager()), 5);
  EXPECT_TRUE(state_.Commands.IsEnabled(TAction::Save));
  EXPECT_TRUE(state_.Commands.IsEnabled(TAction::Edit));
  EXPECT_EQ(prompts_.Beeps, 1);
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

TEST_F(InstalledTest, ClosingWithNoEntriesLeavesEditAndRemoveOff) {
  SetUpInstalled(1);
  state_.Tables.RemovePrimaryRow(1);
  ASSERT_TRUE(
      testing::WriteTrackZero(disk_, state_.Tables.MasterBoot(), state_.Tables.Manager()).Ok());
  TInstallBehaviour dialog(state_, prompts_);
  dialog.Close();
  EXPECT_TRUE(state_.Installed);
  EXPECT_TRUE(PrimaryLines(state_.Tables.Model()).empty());
  EXPECT_FALSE(state_.Commands.IsEnabled(TAction::Edit));
  EXPECT_FALSE(state_.Commands.IsEnabled(TAction::Remove));
  EXPECT_TRUE(state_.Commands.IsEnabled(TAction::Add));
}

TEST_F(InstalledTest, FailedRereadIsReported) {
  SetUpInstalled(1);
  disk_.FailTrackZero(TOp::Read, 2, kStatusControllerFailure);
  TInstallBehaviour dialog(state_, prompts_);
  prompts_.MessageAnswers = {TAnswer::Ok};
  dialog.Close();
  EXPECT_FALSE(state_.TrackZeroReadOk);
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_NE(prompts_.Messages[0].Text.find("sectors 2 to 5: 20h"), std::string::npos);
}

// Save writes nothing until track 0 has been read without error: Reload must be there to try
// again, also when it was off before the dialog (after a Save or a Reload).
TEST_F(InstalledTest, FailedRereadLeavesReloadToTryAgain) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    SetUpInstalled(1);
    ReloadCommand(state_, prompts_);
    ASSERT_FALSE(state_.Commands.IsEnabled(TAction::Reload));
    if (fail) disk_.FailTrackZero(TOp::Read, 2, kStatusControllerFailure);
    prompts_.MessageAnswers = {TAnswer::Ok};
    TInstallBehaviour dialog(state_, prompts_);
    dialog.Close();
    EXPECT_EQ(state_.TrackZeroReadOk, !fail);
    EXPECT_EQ(state_.Commands.IsEnabled(TAction::Reload), fail);
    disk_.SetFailRule(nullptr);
  }
}

TEST_F(InstalledTest, AfterYesTheOptionsAreTheTemplatesAgain) {
  // An earlier boot manager whose signature was lost: installed over as a new one.
  SetUpInstalled(1);
  TManagerImage old = state_.Tables.Manager();
  old.Bytes[0] = 0x00;
  PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 2), {}, {}, {}}), &old);
  Start();
  ASSERT_FALSE(state_.Installed);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  dialog.SaveOldTable = false;
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};  // the foreign data, then activation
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  dialog.Close();
  EXPECT_EQ(GetAutobootTime(state_.Tables.Manager()), 60);
  EXPECT_EQ(GetDefaultEntry(state_.Tables.Manager()), 0);
  EXPECT_FALSE(GetThruboot(state_.Tables.Manager()));
}

}  // namespace
}  // namespace veldor

// --- Names that lead to something other than a regular file ------------------------------

namespace veldor {
namespace {

// Runs f on another thread; false when it does not end within the time (it would hang the
// program's screen).
template <typename F>
bool EndsWithin(std::chrono::seconds limit, F f) {
  auto run = std::async(std::launch::async, f);
  return run.wait_for(limit) == std::future_status::ready;
}

class InstallSpecialFileTest : public InstallTest {
 protected:
  InstallSpecialFileTest() {
    PutTrackZero(ForeignMasterBoot({Partition(0x06, 1, 4), {}, {}, {}}));
    Start();
    old_ = state_.Tables.MasterBoot();
    backup_ = FilePath("BOOTSECT.ORG");
  }
  TMasterBoot old_;
  std::string backup_;
};

// A symbolic link to another disk once had 512 bytes written over that disk's sector 1
// without a question.
TEST_F(InstallSpecialFileTest, ALinkToAnotherDiskIsWrittenOnlyAfterYes) {
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  const std::string other = FilePath("other.img");
  const std::vector<uint8_t> otherBytes(64 * 512, 0x6B);
  std::ofstream(other, std::ios::binary)
      .write(reinterpret_cast<const char*>(otherBytes.data()),
             static_cast<std::streamsize>(otherBytes.size()));
  veldor::testing::TLoopDevice loop(other);
  const std::string& device = loop.Path();
  if (!loop.Attached()) GTEST_SKIP() << "no loop device available here";
  ASSERT_EQ(::symlink(device.c_str(), backup_.c_str()), 0);
  const std::string question = backup_ + " is a symbolic link to " + device +
                               " (a block device), not a regular file. Write the old boot sector "
                               "of this disk to it?";
  for (TAnswer answer : {TAnswer::No, TAnswer::Cancel}) {
    TInstallBehaviour dialog(state_, prompts_);
    Choose(dialog, {1});
    prompts_.Messages.clear();
    prompts_.FileAnswers = {backup_};
    prompts_.MessageAnswers = {answer};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
    ASSERT_EQ(prompts_.Messages.size(), 1u);
    EXPECT_EQ(prompts_.Messages[0].Text, question);
    EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(prompts_.Messages[0].Buttons, TButtons::YesNoCancel);
    EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  }
  std::vector<uint8_t> afterNo(512);
  {
    std::ifstream in(device, std::ios::binary);
    in.read(reinterpret_cast<char*>(afterNo.data()), 512);
  }
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {backup_};
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  std::vector<uint8_t> afterYes(512);
  {
    std::ifstream in(device, std::ios::binary);
    in.read(reinterpret_cast<char*>(afterYes.data()), 512);
  }
  loop.Detach();
  EXPECT_EQ(afterNo, std::vector<uint8_t>(512, 0x6B)) << "the other disk is untouched after No";
  EXPECT_EQ(afterYes, Bytes(old_.Bytes)) << "written where the link leads after Yes";
  EXPECT_TRUE(std::filesystem::is_symlink(backup_));
}

// A link to a regular file: that file is replaced whole after Yes, and the link stays.
TEST_F(InstallSpecialFileTest, ALinkToAFileReplacesThatFileOnlyAfterYes) {
  const std::string real = FilePath("saved.bin");
  const std::vector<uint8_t> kept(1000, 0x42);
  std::ofstream(real, std::ios::binary)
      .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
  ASSERT_EQ(::symlink("saved.bin", backup_.c_str()), 0);
  {
    TInstallBehaviour dialog(state_, prompts_);
    Choose(dialog, {1});
    prompts_.FileAnswers = {backup_};
    prompts_.MessageAnswers = {TAnswer::No};
    EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
    ASSERT_EQ(prompts_.Messages.size(), 1u);
    EXPECT_EQ(prompts_.Messages[0].Text,
              backup_ +
                  " is a symbolic link to saved.bin (a regular file). Replace that file with the "
                  "old boot sector of this disk?");
    EXPECT_EQ(ReadFile(real), kept);
  }
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {backup_};
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(ReadFile(real), Bytes(old_.Bytes));
  EXPECT_TRUE(std::filesystem::is_symlink(backup_));
}

TEST_F(InstallSpecialFileTest, ALinkThatLeadsNowhereIsRefused) {
  ASSERT_EQ(::symlink("/nonexistent/x", backup_.c_str()), 0);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {backup_};
  prompts_.MessageAnswers = {TAnswer::Ok};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::StayOpen);
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Error);
  EXPECT_EQ(prompts_.Messages[0].Text,
            "The old boot sector cannot be saved: " + backup_ +
                " is a symbolic link to /nonexistent/x (which does not exist). Nothing was "
                "written to the disk.");
  EXPECT_FALSE(std::filesystem::exists(backup_));
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

// A FIFO once blocked the program in open(): nobody reads it, so after Yes the open fails at
// once and the installation stops with the reason.
TEST_F(InstallSpecialFileTest, AFifoNobodyReadsNeverBlocks) {
  ASSERT_EQ(::mkfifo(backup_.c_str(), 0644), 0);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {backup_};
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
  TDialogOutcome outcome{};
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(10), [&] { outcome = dialog.Ok(); }))
      << "Install waits on the FIFO";
  EXPECT_EQ(outcome, TDialogOutcome::StayOpen);
  ASSERT_EQ(prompts_.Messages.size(), 2u);
  EXPECT_EQ(prompts_.Messages[0].Text,
            backup_ +
                " is a FIFO (named pipe), not a regular file. Write the old boot sector of this "
                "disk to it?");
  EXPECT_NE(prompts_.Messages[1].Text.find("No such device or address"), std::string::npos)
      << prompts_.Messages[1].Text;
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

TEST_F(InstallSpecialFileTest, AFifoSomebodyReadsGetsTheSector) {
  ASSERT_EQ(::mkfifo(backup_.c_str(), 0644), 0);
  // The reading end is open before Install opens the FIFO (a non-blocking open needs no
  // writer), and stays open until the sector is read: no writer can come and go in between
  // and leave the reader at an early end of file.
  const int reader = ::open(backup_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  TInstallBehaviour dialog(state_, prompts_);
  Choose(dialog, {1});
  prompts_.FileAnswers = {backup_};
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes};
  EXPECT_EQ(dialog.Ok(), TDialogOutcome::Close);
  std::vector<uint8_t> received(2 * kSectorSize);
  const ssize_t n = ::read(reader, received.data(), received.size());
  ::close(reader);
  ASSERT_GE(n, 0) << std::strerror(errno);
  received.resize(static_cast<size_t>(n));
  EXPECT_EQ(received, Bytes(old_.Bytes));
}

}  // namespace
}  // namespace veldor

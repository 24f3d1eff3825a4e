// Save, Install and Deinstall of veldor with a failure at each of their transfers in turn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/deinstall.h"
#include "app/install.h"
#include "app/install_compose.h"
#include "app/refresh.h"
#include "app/track_zero_commands.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_dir.h"
#include "tests/support/track_zero_write.h"
#include "trackzero/pairing_record.h"
#include "trackzero/table_lines.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

const TDriveGeometry kGeometry{19, 15, 63};
constexpr int32_t kCylinder = 16 * 63;

using testing::TScriptedPrompts;
using testing::TUnscripted;

TPartitionEntry Partition(uint8_t type, int first, int last) {
  TPartitionEntry e;
  SetEntryRange(kGeometry, e, first * kCylinder, (last + 1) * kCylinder - 1);
  e.SysType = type;
  return e;
}

// A disk as another partitioning tool left it: its own sector 1 with two FAT partitions.
TFaultDisk PlainDisk() {
  TFaultDisk disk(kGeometry, 20 * kCylinder);
  TMasterBoot mb;
  for (size_t i = 0; i < mbr_offset::kBootTable; ++i) mb.Bytes[i] = static_cast<uint8_t>(i * 7);
  mb.SetBootSlot(1, Partition(0x06, 1, 9));
  mb.SetBootSlot(3, Partition(0x06, 10, 19));
  mb.Bytes[510] = 0x55;
  mb.Bytes[511] = 0xAA;
  std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk.Sector(0).begin());
  return disk;
}

// The same disk with the boot manager installed over both partitions.
TFaultDisk InstalledDisk() {
  TFaultDisk disk = PlainDisk();
  TMasterBoot current;
  std::copy(disk.Sector(0).begin(), disk.Sector(0).end(), current.Bytes.begin());
  TMasterBoot fresh;
  ComposeMasterBoot(current, fresh);
  fresh.SetPrimarySlot(1, current.BootSlot(1));
  fresh.SetPrimarySlot(2, current.BootSlot(3));
  fresh.SetBootSlot(1, TPartitionEntry{});
  fresh.SetBootSlot(3, TPartitionEntry{});
  MarkUsedEntries(fresh);
  TManagerImage mi;
  ComposeManagerImage(fresh, mi);
  EXPECT_TRUE(testing::WriteTrackZero(disk, fresh, mi).Ok());
  disk.ClearAttempts();
  return disk;
}

// The program-wide state as veldor has it after start-up on that disk.
void Start(TProgramState& state, TFaultDisk& disk) {
  state.TrackZero = TTrackZeroWriter(disk);
  state.Geometry = kGeometry;
  state.DiskName = "sweep.img";
  EXPECT_TRUE(RefreshFromDisk(state, TRefreshCause::StartUp).Ok());
  disk.ClearAttempts();
}

bool NamesTrackZeroTransfer(const std::string& message, const TFaultDisk::TTransfer& t) {
  const bool sector1 = t.SectorByte == 1 && t.Count == 1;
  const std::string where =
      sector1 ? "sector 1"
              : (t.Count == 4 ? "sectors 2 to 5" : "sector " + std::to_string(t.SectorByte));
  auto lower = message;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(where) != std::string::npos && message.find("20h") != std::string::npos;
}

TEST(AppFaults, EveryTransferOfSaveMayFail) {
  testing::TSweepScenario s;
  s.MakeDisk = InstalledDisk;
  s.Prepare = [](TFaultDisk& disk) {
    auto state = std::make_shared<TProgramState>();
    Start(*state, disk);
    state->Tables.EditPrimaryEntry(1, state->Tables.PrimaryRow(1).Entry,
                                   "DOS");  // something to save
    return [state] {
      TScriptedPrompts prompts{TUnscripted::Agree};
      SaveCommand(*state, prompts);
      return testing::TSweepOutcome{
          prompts.Errors() == 0 && !state->Commands.IsEnabled(TAction::Save), prompts.Shown()};
    };
  };
  s.Names = NamesTrackZeroTransfer;
  // Sectors 5, 4, 3 and 2 one at a time, then sector 1, each after the read that checks it.
  const auto run = testing::SweepTransferFaults(s);
  EXPECT_EQ(testing::WrittenSectors(run), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(testing::EachWriteIsChecked(run));
  EXPECT_EQ(run.size(), 2 * testing::WrittenSectors(run).size());
}

TEST(AppFaults, EveryTransferOfInstallMayFail) {
  const testing::TTestDir scratch("veldor-sweep");
  testing::TSweepScenario s;
  s.MakeDisk = PlainDisk;
  s.Prepare = [&](TFaultDisk& disk) {
    std::filesystem::remove(scratch.File("BOOTSECT.ORG"));
    auto state = std::make_shared<TProgramState>();
    Start(*state, disk);
    auto prompts =
        std::make_shared<TScriptedPrompts>(TUnscripted::Agree, scratch.File("BOOTSECT.ORG"));
    auto dialog = std::make_shared<TInstallBehaviour>(*state, *prompts);
    for (const int slot : {1, 3}) {
      const auto& left = dialog->BootSlots;
      for (size_t i = 0; i < left.size(); ++i)
        if (left[i] == slot) dialog->BootSlotList.Focused = static_cast<int>(i);
      dialog->MoveRight();
    }
    EXPECT_EQ(dialog->ChosenList.Lines.size(), 2u) << prompts->Shown();
    return [state, prompts, dialog] {
      const bool closed = dialog->Ok() == TDialogOutcome::Close;
      return testing::TSweepOutcome{closed && prompts->Errors() == 0, prompts->Shown()};
    };
  };
  s.Names = NamesTrackZeroTransfer;
  const auto run = testing::SweepTransferFaults(s);
  EXPECT_GE(run.size(), 2u);
  EXPECT_EQ(testing::WrittenSectors(run), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(testing::EachWriteIsChecked(run));
  EXPECT_EQ(run.size(), 2 * testing::WrittenSectors(run).size());
}

TEST(AppFaults, EveryTransferOfDeinstallMayFail) {
  const testing::TTestDir scratch("veldor-sweep");
  TFaultDisk plain = PlainDisk();
  const std::vector<uint8_t> saved(plain.Sector(0).begin(), plain.Sector(0).end());
  std::ofstream(scratch.File("BOOTSECT.ORG"), std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()), 512);
  testing::TSweepScenario s;
  s.MakeDisk = InstalledDisk;
  s.Prepare = [&](TFaultDisk& disk) {
    auto state = std::make_shared<TProgramState>();
    Start(*state, disk);
    return [&scratch, state] {
      TScriptedPrompts prompts{TUnscripted::Agree, scratch.File("BOOTSECT.ORG")};
      const bool done = Deinstall(*state, prompts);
      return testing::TSweepOutcome{done && prompts.Errors() == 0, prompts.Shown()};
    };
  };
  s.Names = NamesTrackZeroTransfer;
  // Sector 5 first announces the deinstall in its unused bytes and is cleared at the end.
  s.Rewritten = {4};
  s.Intermediate = [](uint64_t sector, std::span<const uint8_t> bytes) {
    TManagerImage mi;
    std::copy(bytes.begin(), bytes.end(), mi.Bytes.begin() + 1536);
    const auto rec = ReadPairingRecord(mi);
    return sector == 4 && rec && rec->Kind == TRecordKind::Removal;
  };
  const auto run = testing::SweepTransferFaults(s);
  EXPECT_EQ(testing::WrittenSectors(run), (std::vector<int>{5, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(testing::EachWriteIsChecked(run));
  EXPECT_EQ(run.size(), 2 * testing::WrittenSectors(run).size());
}

}  // namespace
}  // namespace veldor

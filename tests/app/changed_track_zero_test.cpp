// Save and Deinstall on a disk whose track 0 another program changed after veldor read it:
// nothing is written, the message says why, and Reload is the way to see the disk again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/deinstall.h"
#include "app/refresh.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_dir.h"

namespace veldor::testing {
namespace {

class ChangedTrackZero : public ::testing::Test {
 protected:
  ChangedTrackZero() {
    disk.Install({{kDos, "DOS"}, {kNt, "NT"}}, {});
    state.TrackZero = TTrackZeroWriter(disk.Disk());
    state.DiskName = "test.img";
    state.Geometry = kTestGeometry;
    EXPECT_TRUE(RefreshFromDisk(state, TRefreshCause::StartUp).Ok());
  }

  // What the boot manager does at a boot while veldor runs: it records the booted entry in
  // boot-table slot 2 of sector 1.
  void BootManagerRecordsABoot() {
    const TMasterBoot mb = disk.OnDiskMasterBoot();
    auto slot = disk.Disk().Sector(0).subspan(mbr_offset::kBootTable + kEntrySize, kEntrySize);
    const auto entry = mb.PrimarySlotBytes(2);
    std::copy(entry.begin(), entry.end(), slot.begin());
    slot[0] = 0x80;
  }

  TTrackZeroDisk disk;
  TProgramState state;
  TScriptedPrompts prompts;
};

TEST_F(ChangedTrackZero, SaveWritesNothingAndEnablesReload) {
  state.Tables.EditPrimaryEntry(1, state.Tables.PrimaryRow(1).Entry, "Renamed");
  state.Commands.Assign({{TAction::Reload, false}});
  BootManagerRecordsABoot();
  const std::vector<uint8_t> before = disk.TrackZeroBytes();
  disk.Disk().ClearAttempts();
  prompts.MessageAnswers = {TAnswer::Ok};
  SaveCommand(state, prompts);
  EXPECT_EQ(disk.TrackZeroBytes(), before);
  EXPECT_EQ(disk.Disk().CountAttempts(TFaultDisk::TOp::Write), 0);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
  EXPECT_NE(prompts.Messages[0].Text.find("changed by another program"), std::string::npos);
  EXPECT_NE(prompts.Messages[0].Text.find("Reload"), std::string::npos);
  EXPECT_TRUE(state.Commands.IsEnabled(TAction::Reload));

  // Reload shows what the disk holds; a Save after it goes through and keeps that boot.
  ReloadCommand(state, prompts);
  EXPECT_EQ(state.Tables.MasterBoot().BootSlot(2).SysType, kNt.SysType);
  EXPECT_EQ(GetEntryName(state.Tables.Manager(), 1), "DOS");
  state.Tables.EditPrimaryEntry(1, state.Tables.PrimaryRow(1).Entry, "Renamed");
  SaveCommand(state, prompts);
  EXPECT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(GetEntryName(disk.OnDiskManager(), 1), "Renamed");
  EXPECT_EQ(disk.OnDiskMasterBoot().BootSlot(2).SysType, kNt.SysType);
}

TEST_F(ChangedTrackZero, DeinstallWritesNothingAndEnablesReload) {
  const testing::TTestDir scratch("veldor-changed");
  const std::filesystem::path dir = scratch.Path();
  std::vector<char> saved(512, 0x11);
  saved[510] = 0x55;
  saved[511] = static_cast<char>(0xAA);
  std::ofstream((dir / "BOOTSECT.ORG").string(), std::ios::binary).write(saved.data(), 512);

  state.Commands.Assign({{TAction::Reload, false}});
  disk.Disk().Sector(3)[100] ^= 0xFF;  // another program wrote into the boot manager
  const std::vector<uint8_t> before = disk.TrackZeroBytes();
  prompts.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts.FileAnswers = {(dir / "BOOTSECT.ORG").string()};
  EXPECT_FALSE(Deinstall(state, prompts));
  EXPECT_EQ(disk.TrackZeroBytes(), before);
  ASSERT_FALSE(prompts.Messages.empty());
  EXPECT_NE(prompts.Messages.back().Text.find("changed by another program"), std::string::npos);
  EXPECT_TRUE(state.Commands.IsEnabled(TAction::Reload));
}

}  // namespace
}  // namespace veldor::testing

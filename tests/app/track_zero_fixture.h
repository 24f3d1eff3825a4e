// A disk in memory with track 0 as the tests need it, and the program state read from it as
// veldor reads it at start.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/refresh.h"
#include "app/track_zero_commands.h"
#include "tests/support/app_printers.h"
#include "tests/support/fault_disk.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {

// 10 cylinders, 16 heads, 63 sectors: 1008 sectors a cylinder.
inline constexpr TDriveGeometry kTestGeometry{9, 15, 63};

inline TPartitionEntry CylinderEntry(uint8_t type, int first, int last) {
  TPartitionEntry e;
  e.SysType = type;
  const int32_t perCylinder = 16 * 63;
  SetEntryRange(kTestGeometry, e, first == 0 ? 63 : first * perCylinder,
                (last + 1) * perCylinder - 1);
  return e;
}

// The partitions of the tests' disk: DOS on cylinders 0-2, NT on 3-5, another system on 6-7
// and an extended partition on 8-9.
inline const TPartitionEntry kDos = CylinderEntry(0x06, 0, 2);
inline const TPartitionEntry kNt = CylinderEntry(0x07, 3, 5);
inline const TPartitionEntry kOther = CylinderEntry(0x83, 6, 7);
inline const TPartitionEntry kExtended = CylinderEntry(0x05, 8, 9);

struct TNamed {
  TPartitionEntry Entry;
  std::string Name;
};

class TTrackZeroDisk {
 public:
  TTrackZeroDisk() : disk_(kTestGeometry, 10 * 16 * 63) {}

  // Track 0 as an install leaves it: the templates with these primary entries (byte 0 left
  // 00h) and their names, and the given boot table.
  void Install(const std::vector<TNamed>& primary, const std::vector<TPartitionEntry>& boot) {
    TMasterBoot current;
    for (size_t d = 0; d < boot.size(); ++d) current.SetBootSlot(static_cast<int>(d) + 1, boot[d]);
    TMasterBoot mb;
    ComposeMasterBoot(current, mb);
    for (size_t k = 0; k < primary.size(); ++k)
      mb.SetPrimarySlot(static_cast<int>(k) + 1, primary[k].Entry);
    TManagerImage mi;
    ComposeManagerImage(mb, mi);
    for (size_t k = 0; k < primary.size(); ++k)
      SetEntryName(mi, static_cast<int>(k) + 1, primary[k].Name);
    Put(mb, mi);
  }

  // A disk without the boot manager: only a boot table in sector 1.
  void Plain(const std::vector<TPartitionEntry>& boot) {
    TMasterBoot mb;
    for (size_t d = 0; d < boot.size(); ++d) mb.SetBootSlot(static_cast<int>(d) + 1, boot[d]);
    mb.Bytes[0x1FE] = 0x55;
    mb.Bytes[0x1FF] = 0xAA;
    Put(mb, TManagerImage{});
  }

  void Put(const TMasterBoot& mb, const TManagerImage& mi) {
    std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk_.Sector(0).begin());
    for (size_t s = 0; s < 4; ++s)
      std::copy_n(mi.Bytes.begin() + static_cast<long>(s * 512), 512, disk_.Sector(1 + s).begin());
  }

  TMasterBoot OnDiskMasterBoot() {
    TMasterBoot mb;
    std::copy_n(disk_.Sector(0).begin(), 512, mb.Bytes.begin());
    return mb;
  }
  TManagerImage OnDiskManager() {
    TManagerImage mi;
    for (size_t s = 0; s < 4; ++s)
      std::copy_n(disk_.Sector(1 + s).begin(), 512, mi.Bytes.begin() + static_cast<long>(s * 512));
    return mi;
  }
  std::vector<uint8_t> TrackZeroBytes() {
    return std::vector<uint8_t>(disk_.Data().begin(), disk_.Data().begin() + 5 * 512);
  }

  TFaultDisk& Disk() { return disk_; }

 private:
  TFaultDisk disk_;
};

// The state as veldor has it once the main window is up.
struct TStartedState {
  TProgramState State;
  TTrackZeroStatus StartRead;

  explicit TStartedState(TFaultDisk& disk) {
    State.TrackZero = TTrackZeroWriter(disk);
    State.DiskName = "test.img";
    State.Geometry = kTestGeometry;
    StartRead = RefreshFromDisk(State, TRefreshCause::StartUp);
  }
};

// Every command of the main window, for checking the enabled set.
inline constexpr TAction kMainCommands[] = {TAction::Add,     TAction::Edit,      TAction::Remove,
                                            TAction::Reload,  TAction::Save,      TAction::Dummy,
                                            TAction::Install, TAction::Deinstall, TAction::Options,
                                            TAction::About,   TAction::Quit};

inline std::vector<TAction> Disabled(const TCommandSet& set) {
  std::vector<TAction> off;
  for (TAction c : kMainCommands)
    if (!set.IsEnabled(c)) off.push_back(c);
  return off;
}

}  // namespace veldor::testing

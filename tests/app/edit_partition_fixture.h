// A small installed disk for the tests of the Edit partition dialog, the range checks and the
// Options dialog: the program state with a primary table built entry by entry, its name records
// and the upper list's lines, and prompts that record every question and answer OK.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/edit_partition.h"
#include "app/program_state.h"
#include "app/prompts.h"
#include "app/tables.h"
#include "disk/partition_entry.h"
#include "tests/support/change_images.h"
#include "tests/support/scripted_prompts.h"
#include "trackzero/table_lines.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {

// 100 cylinders, 16 heads, 63 sectors per track: 100800 sectors, 1008 per cylinder.
inline constexpr TDriveGeometry kSmallGeometry{99, 15, 63};

inline TPartitionEntry EntryOf(const TDriveGeometry& g, int32_t first, int32_t last, uint8_t type,
                               uint8_t bootIndicator = 0x80) {
  TPartitionEntry e;
  e.BootIndicator = bootIndicator;
  e.SysType = type;
  SetEntryRange(g, e, first, last);
  return e;
}

struct TInstalledDisk {
  TProgramState State;

  explicit TInstalledDisk(const TDriveGeometry& g = kSmallGeometry) {
    State.Geometry = g;
    State.Installed = true;
    State.Tables.Load(MasterBootTemplate(), ManagerTemplate());
  }

  // Appends an entry with its name (code page 437 bytes) and takes the table model anew from
  // the images.
  void AddPrimary(const TPartitionEntry& e, const std::string& name) {
    ChangeImages(State.Tables, [&](TMasterBoot& mb, TManagerImage& mi) {
      AppendPrimaryEntry(mb, mi, e);
      SetEntryName(mi, CountPrimaryEntries(mi), name);
    });
    State.Tables.TakeModel(State.Installed);
  }
};

// The Edit partition dialog's six address fields: the first cylinder, head and sector, then the
// last ones.
using TAddressTexts = std::array<std::string, 6>;

inline TAddressTexts AddressTexts(const TEditPartitionData& d) {
  return {d.FirstTrackText, d.FirstHeadText, d.FirstSectorText,
          d.LastTrackText,  d.LastHeadText,  d.LastSectorText};
}

inline void SetAddressTexts(TEditPartitionData& d, const TAddressTexts& texts) {
  d.FirstTrackText = texts[0];
  d.FirstHeadText = texts[1];
  d.FirstSectorText = texts[2];
  d.LastTrackText = texts[3];
  d.LastHeadText = texts[4];
  d.LastSectorText = texts[5];
}

}  // namespace veldor::testing

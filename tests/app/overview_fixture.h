// A program state for the overview and dummy-partition tests: a disk of 100 cylinders of
// 16 heads and 63 sectors (1008 sectors a cylinder, last sector 100799), the track-0 images
// built from the templates with the given entries, the main window's lines made from them,
// and scripted prompts that also keep the text each input box proposed.
#pragma once

#include <string>
#include <vector>

#include "app/command_state.h"
#include "app/program_state.h"
#include "app/tables.h"
#include "tests/support/change_images.h"
#include "tests/support/scripted_prompts.h"
#include "trackzero/table_lines.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {

inline const TDriveGeometry kOverviewGeometry{99, 15, 63};
inline constexpr int32_t kOverviewLastSector = 100799;

inline TPartitionEntry RangeEntry(int32_t first, int32_t last, uint8_t type) {
  TPartitionEntry e;
  SetEntryRange(kOverviewGeometry, e, first, last);
  e.SysType = type;
  return e;
}

struct TOverviewFixture {
  TProgramState State;
  TScriptedPrompts Prompts;

  explicit TOverviewFixture(bool installed = true) {
    State.Geometry = kOverviewGeometry;
    // The menu records stay usable either way; a disk without the boot manager lacks only its
    // B8h 03h.
    TManagerImage mi = ManagerTemplate();
    if (!installed) mi.Bytes[0] = mi.Bytes[1] = 0;
    State.Tables.Load(MasterBootTemplate(), mi);
    State.Installed = installed;
  }

  void AddPrimary(int32_t first, int32_t last, uint8_t type, const std::string& name) {
    ChangeImages(State.Tables, [&](TMasterBoot& mb, TManagerImage& mi) {
      AppendPrimaryEntry(mb, mi, RangeEntry(first, last, type));
      SetEntryName(mi, CountPrimaryEntries(mi), name);
    });
  }

  void SetBoot(int slot, int32_t first, int32_t last, uint8_t type) {
    ChangeImages(State.Tables, [&](TMasterBoot& mb, TManagerImage&) {
      mb.SetBootSlot(slot, RangeEntry(first, last, type));
    });
  }

  // The table model, lines and enabled commands the main window has after start-up.
  void ShowLines() {
    State.Tables.TakeModel(State.Installed);
    State.SaveOffered = State.ReloadOffered = State.Installed;
    UpdateCommands(State);
  }
};

}  // namespace veldor::testing

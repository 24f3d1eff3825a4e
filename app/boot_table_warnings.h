// What the program says about boot-table partitions that lie on a partition of the boot menu or
// on sectors 1 to 5 of track 0 (trackzero/boot_table_overlaps.h): one text per such slot, naming
// both partitions and which one is destroyed when both are used. The start, Reload and the
// listing say the same.
#pragma once

#include <string>
#include <vector>

#include "app/program_state.h"

namespace veldor {

struct TOverlapWarning {
  int Slot = 0;                  // boot-table slot 1..4
  std::vector<int> MenuEntries;  // primary-table slots it lies on
  bool TrackZero = false;        // it lies on sectors 1 to 5 of track 0
  std::string Text;              // UTF-8
};

// Nothing while the boot manager is not installed: the menu is empty then and Install checks
// track 0 itself.
std::vector<TOverlapWarning> BootTableOverlapWarnings(const TProgramState& state);

// "FAT 16, sectors 1008 to 10079" for a used entry.
std::string EntryPlaceText(const TDriveGeometry& g, const TPartitionEntry& e);

}  // namespace veldor

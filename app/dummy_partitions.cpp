#include "app/dummy_partitions.h"

#include <algorithm>
#include <vector>

#include "app/command_state.h"
#include "disk/type_names.h"

namespace veldor {
namespace {

constexpr int kFirstDummySlot = 3;
constexpr int kLastDummySlot = 4;

bool SlotTakesDummy(const TProgramState& state, int slot) {
  const uint8_t type = state.Tables.BootSlot(slot).SysType;
  return type == kTypeUnused || type == kTypeDummy;
}

struct TRun {
  size_t FirstArea = 0;
  int64_t First = 0;
  int64_t Last = 0;
};

// The runs of consecutive tagged areas, in list (disk) order.
std::vector<TRun> TaggedRuns(const TAreaTags& tags, const TAreaList& areas) {
  std::vector<TRun> runs;
  bool open = false;
  const size_t n = std::min(tags.size(), areas.size());
  for (size_t j = 0; j < n; ++j) {
    if (!tags[j]) {
      open = false;
    } else if (!open) {
      runs.push_back({j, areas[j].FirstSector, areas[j].LastSector});
      open = true;
    } else {
      runs.back().Last = areas[j].LastSector;
    }
  }
  return runs;
}

}  // namespace

void RemoveOldDummies(TProgramState& state, TPrompts& prompts) {
  const bool any = state.Tables.BootSlot(3).SysType == kTypeDummy ||
                   state.Tables.BootSlot(4).SysType == kTypeDummy;
  if (!any) return;
  prompts.MessageBox("Removing old dummy partitons", TMessageKind::Information, TButtons::Ok);
  for (int slot = kFirstDummySlot; slot <= kLastDummySlot; ++slot)
    if (state.Tables.BootSlot(slot).SysType == kTypeDummy) state.Tables.SetBootSlot(slot, {});
  // The removal outlasts a Cancel: it can be saved, or undone with Reload.
  TablesChanged(state);
}

void Tag(TAreaTags& tags, size_t j, const TAreaList& areas, TPrompts& prompts) {
  if (j >= tags.size()) return;
  tags[j] = !tags[j];
  if (tags[j] && j < areas.size() && !areas[j].InPrimaryTable)
    prompts.MessageBox("Tagging this partition may cause an overlapping error",
                       TMessageKind::Warning, TButtons::Ok);
}

bool MakeDummies(TProgramState& state, TPrompts& prompts, TAreaTags& tags, const TAreaList& areas) {
  int next = kFirstDummySlot;
  int count = 0;
  if (SlotTakesDummy(state, 3))
    count = 1;
  else
    next = 4;
  if (SlotTakesDummy(state, 4)) ++count;
  if (count == 0) {
    prompts.MessageBox("Sorry, no space in your partitiontable for dummy partitions",
                       TMessageKind::Information, TButtons::Ok);
    return true;
  }
  const std::vector<TRun> runs = TaggedRuns(tags, areas);
  // All runs or none: making some and then stopping would leave the first areas of the made
  // runs untagged, and a second Ok would make dummies of what is left of those runs.
  if (runs.size() > static_cast<size_t>(count)) {
    prompts.MessageBox("Sorry, no more space for dummy partitions", TMessageKind::Error,
                       TButtons::Ok);
    return false;
  }
  for (const TRun& run : runs) {
    tags[run.FirstArea] = false;
    // A tagged entry that reaches past the disk is covered only as far as the disk goes.
    MakeDummyEntry(state, run.First, std::min(run.Last, LastDiskSector(state.Geometry)), next);
    ++next;
  }
  return true;
}

void MakeDummyEntry(TProgramState& state, int64_t first, int64_t last, int slot) {
  TPartitionEntry e = state.Tables.BootSlot(slot);
  SetEntryRange(state.Geometry, e, first, last);
  e.SysType = kTypeDummy;
  state.Tables.SetBootSlot(slot, e);
  state.Tables.SetBootSlot(kLastSelectionSlot, {});
  TablesChanged(state);
}

}  // namespace veldor

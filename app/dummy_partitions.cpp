#include "app/dummy_partitions.h"

#include <algorithm>
#include <vector>

#include "disk/type_names.h"
#include "trackzero/table_lines.h"

namespace veldor {
namespace {

constexpr int kFirstDummySlot = 3;
constexpr int kLastDummySlot = 4;

bool SlotTakesDummy(const TProgramState& state, int slot) {
  const uint8_t type = state.MasterBoot.BootSlot(slot).SysType;
  return type == kTypeUnused || type == kTypeDummy;
}

void SetBootLine(TProgramState& state, int slot, std::string line) {
  const size_t i = static_cast<size_t>(slot - 1);
  if (i < state.BootList.Lines.size()) state.BootList.Lines[i] = std::move(line);
}

void SetFirstColumn(std::string& line, char c) {
  if (line.empty())
    line.push_back(c);
  else
    line[0] = c;
}

struct TRun {
  size_t FirstLine = 0;
  int32_t First = 0;
  int32_t Last = 0;
};

// The runs of consecutive tagged lines, in list (disk) order.
std::vector<TRun> TaggedRuns(const TListState& areaLines, const TAreaList& areas) {
  std::vector<TRun> runs;
  bool open = false;
  const size_t n = std::min(areaLines.Lines.size(), areas.size());
  for (size_t j = 0; j < n; ++j) {
    if (!IsTagged(areaLines.Lines[j])) {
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

bool IsTagged(const std::string& line) {
  return !line.empty() && line[0] == kTagMark;
}

void RemoveOldDummies(TProgramState& state, TPrompts& prompts) {
  const bool any = state.MasterBoot.BootSlot(3).SysType == kTypeDummy ||
                   state.MasterBoot.BootSlot(4).SysType == kTypeDummy;
  if (!any) return;
  prompts.MessageBox("Removing old dummy partitons", TMessageKind::Information, TButtons::Ok);
  for (int slot = kFirstDummySlot; slot <= kLastDummySlot; ++slot) {
    if (state.MasterBoot.BootSlot(slot).SysType != kTypeDummy) continue;
    std::ranges::fill(state.MasterBoot.BootSlotBytes(slot), uint8_t{0});
    SetBootLine(state, slot, UnusedLine());
  }
  // The removal outlasts a Cancel: it can be saved, or undone with Reload.
  state.Commands.EnableCommands({cmReload, cmSave});
  state.NotifyListsChanged();
}

void Tag(TListState& areaLines, const TAreaList& areas, TPrompts& prompts) {
  if (areaLines.Lines.empty()) return;
  const size_t j =
      std::min(static_cast<size_t>(std::max(areaLines.Focused, 0)), areaLines.Lines.size() - 1);
  std::string& line = areaLines.Lines[j];
  const bool tagging = !line.empty() && line[0] == ' ';
  SetFirstColumn(line, tagging ? kTagMark : ' ');
  if (tagging && j < areas.size() && !areas[j].InPrimaryTable)
    prompts.MessageBox("Tagging this partition may cause an overlapping error",
                       TMessageKind::Warning, TButtons::Ok);
}

bool MakeDummies(TProgramState& state, TPrompts& prompts, TListState& areaLines,
                 const TAreaList& areas) {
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
  const std::vector<TRun> runs = TaggedRuns(areaLines, areas);
  // All runs or none: making some and then stopping would leave the first lines of the made
  // runs untagged, and a second Ok would make dummies of what is left of those runs.
  if (runs.size() > static_cast<size_t>(count)) {
    prompts.MessageBox("Sorry, no more space for dummy partitions", TMessageKind::Error,
                       TButtons::Ok);
    return false;
  }
  for (const TRun& run : runs) {
    SetFirstColumn(areaLines.Lines[run.FirstLine], ' ');
    MakeDummyEntry(state, run.First, run.Last, next);
    ++next;
  }
  return true;
}

void MakeDummyEntry(TProgramState& state, int32_t first, int32_t last, int slot) {
  TPartitionEntry e = state.MasterBoot.BootSlot(slot);
  SetEntryRange(state.Geometry, e, first, last);
  e.SysType = kTypeDummy;
  state.MasterBoot.SetBootSlot(slot, e);
  std::ranges::fill(state.MasterBoot.BootSlotBytes(kLastSelectionSlot), uint8_t{0});
  SetBootLine(state, slot, SizeText(e.SectorCount) + " KB" + TypeName(kTypeDummy));
  SetBootLine(state, kLastSelectionSlot, UnusedLine());
  state.Commands.EnableCommands({cmReload, cmSave});
  state.NotifyListsChanged();
}

}  // namespace veldor

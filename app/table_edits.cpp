#include "app/table_edits.h"

#include <algorithm>
#include <cassert>

#include "trackzero/track_zero.h"

namespace veldor {
namespace {

void KeepFocus(TListState& list) {
  const int n = static_cast<int>(list.Lines.size());
  list.Focused = std::clamp(list.Focused, 0, std::max(n - 1, 0));
}

}  // namespace

void ShowTables(TProgramState& state) {
  state.PrimaryList.Lines = PrimaryLines(state.Tables);
  state.BootList.Lines = BootLines(state.Tables);
  KeepFocus(state.PrimaryList);
  KeepFocus(state.BootList);
}

void TakeTablesFromImages(TProgramState& state) {
  state.Tables = ModelFromImages(state.MasterBoot, state.Manager, state.Installed);
  ShowTables(state);
}

void EditPrimaryEntry(TProgramState& state, int k, const TPartitionEntry& e,
                      const std::string& name) {
  assert(k >= 1 && k <= state.Tables.PrimaryCount());
  state.MasterBoot.SetPrimarySlot(k, e);
  SetEntryName(state.Manager, k, name);
  state.Tables.Primary[static_cast<size_t>(k - 1)] = {e, name};
  ShowTables(state);
}

void RemovePrimaryRow(TProgramState& state, int k) {
  assert(k >= 1 && k <= state.Tables.PrimaryCount());
  RemovePrimaryEntry(state.MasterBoot, state.Manager, k);
  state.Tables.Primary.erase(state.Tables.Primary.begin() + (k - 1));
  ShowTables(state);
}

void AppendPrimaryRow(TProgramState& state, const TPartitionEntry& e) {
  // The rows say where the entries end; the records may disagree once a name begins with the
  // bottom frame's character.
  const int k = state.Tables.PrimaryCount() + 1;
  assert(k <= kPrimarySlots);
  AppendPrimaryEntryAt(state.MasterBoot, state.Manager, k, e);
  state.Tables.Primary.push_back({state.MasterBoot.PrimarySlot(k), std::nullopt});
  ShowTables(state);
}

void SetBootSlot(TProgramState& state, int d, const TPartitionEntry& e) {
  state.MasterBoot.SetBootSlot(d, e);
  state.Tables.Boot.at(static_cast<size_t>(d - 1)) = e;
  ShowTables(state);
}

}  // namespace veldor

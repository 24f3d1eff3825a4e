#include "trackzero/chs_check.h"

#include "disk/chs_agreement.h"

namespace veldor {

TPartitionEntry EntryAt(const TMasterBoot& mb, const TSlotRef& ref) {
  return ref.Table == TTableKind::Primary ? mb.PrimarySlot(ref.Slot) : mb.BootSlot(ref.Slot);
}

std::vector<TSlotRef> FindChsMismatches(const TDriveGeometry& g, const TMasterBoot& mb,
                                        int primaryEntries) {
  std::vector<TSlotRef> found;
  auto check = [&](TSlotRef ref) {
    const TPartitionEntry e = EntryAt(mb, ref);
    if (e.SysType != kTypeGptProtective && ChsDisagreesWithLinear(g, e)) found.push_back(ref);
  };
  for (int k = 1; k <= primaryEntries && k <= kPrimarySlots; ++k) check({TTableKind::Primary, k});
  for (int d = 1; d <= kBootSlots; ++d) check({TTableKind::Boot, d});
  return found;
}

void RewriteChsFromLinear(const TDriveGeometry& g, TMasterBoot& mb,
                          const std::vector<TSlotRef>& slots) {
  for (const TSlotRef& ref : slots) {
    const auto fixed = ChsFromLinear(g, EntryAt(mb, ref));
    if (!fixed) continue;
    if (ref.Table == TTableKind::Primary)
      mb.SetPrimarySlot(ref.Slot, *fixed);
    else
      mb.SetBootSlot(ref.Slot, *fixed);
  }
}

}  // namespace veldor

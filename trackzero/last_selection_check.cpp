#include "trackzero/last_selection_check.h"

namespace veldor {

bool SameExtent(const TPartitionEntry& a, const TPartitionEntry& b) {
  const bool sameChs = a.StartHead == b.StartHead && a.StartSector == b.StartSector &&
                       a.StartCylinder == b.StartCylinder && a.EndHead == b.EndHead &&
                       a.EndSector == b.EndSector && a.EndCylinder == b.EndCylinder;
  const bool sameLinear =
      a.SectorCount != 0 && a.FirstSector == b.FirstSector && a.SectorCount == b.SectorCount;
  return sameChs || sameLinear;
}

std::optional<TPartitionEntry> ForeignLastSelection(const TMasterBoot& mb, int menuEntries) {
  const TPartitionEntry slot = mb.BootSlot(kLastSelectionSlot);
  if (!slot.Used()) return std::nullopt;
  // No sector count and no valid CHS start (sector numbers begin at 1): it covers nothing.
  if (slot.SectorCount == 0 && (slot.StartSector & 0x3F) == 0) return std::nullopt;
  for (int k = 1; k <= menuEntries && k <= kPrimarySlots + 1; ++k) {
    const TPartitionEntry entry = mb.PrimarySlot(k);
    if (entry.Used() && SameExtent(entry, slot)) return std::nullopt;
  }
  return slot;
}

}  // namespace veldor

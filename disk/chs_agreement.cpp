#include "disk/chs_agreement.h"

#include <cstdint>

namespace veldor {

std::optional<TPartitionEntry> ChsFromLinear(const TDriveGeometry& g, const TPartitionEntry& e) {
  // Without sectors per track there is no CHS address to compare with.
  if (g.SectorsPerTrack == 0 || !e.Used() || e.SectorCount == 0) return std::nullopt;
  const uint64_t last = uint64_t{e.FirstSector} + e.SectorCount - 1;
  if (last > static_cast<uint64_t>(LastDiskSector(g))) return std::nullopt;
  TPartitionEntry fixed = e;
  SetEntryRange(g, fixed, static_cast<int32_t>(e.FirstSector), static_cast<int32_t>(last));
  return fixed;
}

bool ChsDisagreesWithLinear(const TDriveGeometry& g, const TPartitionEntry& e) {
  const std::optional<TPartitionEntry> fixed = ChsFromLinear(g, e);
  return fixed && *fixed != e;
}

}  // namespace veldor

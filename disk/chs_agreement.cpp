#include "disk/chs_agreement.h"

#include <cstdint>

namespace veldor {

std::optional<TPartitionEntry> ChsFromLinear(const TDriveGeometry& g, const TPartitionEntry& e) {
  // Without sectors per track there is no CHS address to compare with.
  if (g.SectorsPerTrack == 0 || !e.Used() || e.SectorCount == 0) return std::nullopt;
  const uint64_t last = uint64_t{e.FirstSector} + e.SectorCount - 1;
  if (last > static_cast<uint64_t>(LastDiskSector(g))) return std::nullopt;
  TPartitionEntry fixed = e;
  SetEntryRange(g, fixed, int64_t{e.FirstSector}, static_cast<int64_t>(last));
  return fixed;
}

bool ChsDisagreesWithLinear(const TDriveGeometry& g, const TPartitionEntry& e) {
  const std::optional<TPartitionEntry> fixed = ChsFromLinear(g, e);
  if (!fixed) return false;
  // Beyond CHS reach either saturated form says the same: there is no address to give.
  const int64_t reach = ChsReach(g);
  const bool startAgrees =
      (fixed->StartHead == e.StartHead && fixed->StartSector == e.StartSector &&
       fixed->StartCylinder == e.StartCylinder) ||
      (int64_t{e.FirstSector} >= reach &&
       IsSaturatedChs(g, e.StartCylinder, e.StartSector, e.StartHead));
  const bool endAgrees = (fixed->EndHead == e.EndHead && fixed->EndSector == e.EndSector &&
                          fixed->EndCylinder == e.EndCylinder) ||
                         (int64_t{e.FirstSector} + e.SectorCount - 1 >= reach &&
                          IsSaturatedChs(g, e.EndCylinder, e.EndSector, e.EndHead));
  return !startAgrees || !endAgrees;
}

}  // namespace veldor

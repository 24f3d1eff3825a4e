#include "disk/disk_area.h"

#include <algorithm>
#include <utility>

namespace veldor {
namespace {

void AddAtFront(TAreaList& areas, const TDiskArea& area) {
  areas.insert(areas.begin(), area);
}

TDiskArea TableArea(const TDriveGeometry& g, const TPartitionEntry& e, bool inPrimary,
                    size_t slot) {
  TDiskArea a;
  a.InPrimaryTable = inPrimary;
  a.Slot = static_cast<uint8_t>(slot);
  a.FirstSector = EntryFirstSector(g, e);
  a.LastSector = EntryLastSector(g, e);
  return a;
}

TDiskArea FreeArea(int64_t first, int64_t last) {
  TDiskArea a;
  a.IsFree = true;
  a.FirstSector = first;
  a.LastSector = last;
  return a;
}

}  // namespace

int64_t AreaSize(const TDiskArea& area) {
  return area.LastSector - area.FirstSector + 1;
}

void SortAreas(TAreaList& areas) {
  for (size_t p = 0; p + 1 < areas.size(); ++p) {
    for (size_t q = p + 1; q < areas.size(); ++q) {
      if (areas[q].FirstSector < areas[p].FirstSector) std::swap(areas[p], areas[q]);
    }
  }
}

TAreaList BuildAreaList(const TDriveGeometry& g, bool installed,
                        std::span<const TPartitionEntry, kAreaPrimarySlots> primary,
                        std::span<const TPartitionEntry, kAreaBootSlots> boot) {
  TAreaList areas;
  if (installed) {
    for (size_t i = 1; i <= kAreaPrimarySlots; ++i) {
      const TPartitionEntry& e = primary[i - 1];
      if (e.SysType != kTypeUnused) AddAtFront(areas, TableArea(g, e, true, i));
    }
  }
  for (size_t i : {1u, 3u, 4u}) {
    const TPartitionEntry& e = boot[i - 1];
    if (e.SysType != kTypeUnused && e.SysType != kTypeDummy)
      AddAtFront(areas, TableArea(g, e, false, i));
  }
  SortAreas(areas);

  // The scan never moves back, so an area enclosing others hides what lies inside it. Free
  // space ends with the disk, even before an entry that lies beyond it.
  const int64_t last = LastDiskSector(g);
  int64_t scan = AbsoluteSector(g, 0, 1, 1);
  TAreaList gaps;
  for (const TDiskArea& a : areas) {
    if (scan < a.FirstSector && scan <= last)
      AddAtFront(gaps, FreeArea(scan, std::min(a.FirstSector - 1, last)));
    if (a.LastSector >= scan) scan = a.LastSector + 1;
  }
  areas.insert(areas.end(), gaps.begin(), gaps.end());
  SortAreas(areas);

  if (scan <= last) {
    AddAtFront(areas, FreeArea(scan, last));
    SortAreas(areas);
  }
  return areas;
}

bool ReachesPastDisk(const TDriveGeometry& g, const TDiskArea& area) {
  return area.LastSector > LastDiskSector(g);
}

bool ClaimArea(TAreaList& areas, size_t free, int64_t sectors) {
  if (free >= areas.size() || !areas[free].IsFree || sectors <= 0) return false;
  TDiskArea& f = areas[free];
  const int64_t size = AreaSize(f);
  if (size < sectors) return false;
  if (size == sectors) {
    f.IsFree = false;
    f.InPrimaryTable = true;
    f.IsNew = true;
    return true;
  }
  TDiskArea n;
  n.InPrimaryTable = true;
  n.IsNew = true;
  n.FirstSector = f.FirstSector;
  n.LastSector = f.FirstSector + sectors - 1;
  f.FirstSector = n.LastSector + 1;
  AddAtFront(areas, n);
  SortAreas(areas);
  return true;
}

void DisposeAreaList(TAreaList& areas) {
  areas.clear();
  areas.shrink_to_fit();
}

}  // namespace veldor

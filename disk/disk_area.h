// The map of the disk that the overview dialog shows: every partition of the two tables and
// every stretch of free space between them, in disk order, and the carving of new partitions
// out of free areas. Positions are absolute sector numbers; nothing is rounded to tracks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "disk/geometry.h"
#include "disk/partition_entry.h"

namespace veldor {

// One partition or free area of the disk.
struct TDiskArea {
  bool IsNew = false;           // added in the overview dialog, not yet in the primary table
  bool IsFree = false;          // free space
  bool InPrimaryTable = false;  // a slot of the primary table, or a new partition
  uint8_t Slot = 0;             // 1..12 primary, 1..4 boot table; 0 free or not yet written
  int64_t FirstSector = 0;
  int64_t LastSector = 0;  // inclusive

  friend bool operator==(const TDiskArea&, const TDiskArea&) = default;
};

// The areas in list order, which SortAreas restores after every change. Where two areas start
// at the same sector, the order they were added in stands: a new area goes to the front, the
// free gaps of BuildAreaList after the table's areas.
using TAreaList = std::vector<TDiskArea>;

// The slots of the two tables, from the track-0 layout.
inline constexpr size_t kAreaPrimarySlots = static_cast<size_t>(kPrimarySlots);
inline constexpr size_t kAreaBootSlots = static_cast<size_t>(kBootSlots);

// Sectors of an area (LastSector - FirstSector + 1).
int64_t AreaSize(const TDiskArea& area);

// The exchange sort by FirstSector: for each position p, every later q whose FirstSector is
// less than p's swaps contents with p. Areas with equal first sectors are never swapped with
// each other, so their order is the one this sort produces from the order they came in.
void SortAreas(TAreaList& areas);

// The areas of the used primary-table slots (only when the boot manager is installed) and of
// boot-table slots 1, 3 and 4 that hold neither nothing nor a dummy, then the free areas
// between them from the first sector after track 0 to the last sector of the disk; free space
// never reaches past that sector, even before an entry that lies beyond it. Slot 2 of
// the boot table is the boot manager's copy of the last selection and is never listed.
TAreaList BuildAreaList(const TDriveGeometry& g, bool installed,
                        std::span<const TPartitionEntry, kAreaPrimarySlots> primary,
                        std::span<const TPartitionEntry, kAreaBootSlots> boot);

// True for a table area whose end lies beyond the last sector of the disk (an entry written for
// a larger disk). Free areas never do: they end with the disk.
bool ReachesPastDisk(const TDriveGeometry& g, const TDiskArea& area);

// Makes a new partition of `sectors` sectors at the start of the free area at index `free`.
// Exactly the area's size turns the area itself into the new partition; a smaller size adds a
// new area in front of the shortened free area. Refused (false, nothing changes) when the area
// is not free, is smaller than the size, or the size is not positive.
bool ClaimArea(TAreaList& areas, size_t free, int64_t sectors);

// Frees every area; the list is empty afterwards.
void DisposeAreaList(TAreaList& areas);

}  // namespace veldor

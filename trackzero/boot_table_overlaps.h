// Partitions of the boot table that lie where the boot manager needs the disk. Other
// partitioning programs see only the four slots of the boot table, so the partitions of the
// menu (the primary partition table) look like free space to them, and a partition they add there
// shares its sectors with a menu partition; a partition over sectors 1 to 5 of track 0 lies on
// the partition tables and the boot manager. Also the partitions such a program added in free
// space, which the menu cannot start until they are taken into it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "disk/geometry.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

// Absolute sectors first..last.
struct TSectorSpan {
  int64_t First = 0;
  int64_t Last = 0;
};

// The sectors an entry covers, where the program's one rule says it lies (EntryFirstSector and
// EntryLastSector); nothing for an unused entry or one that covers no sector.
std::optional<TSectorSpan> EntrySpan(const TDriveGeometry& g, const TPartitionEntry& e);

struct TBootTableOverlap {
  int Slot = 0;                  // boot-table slot 1..4
  std::vector<int> MenuEntries;  // the primary-table slots (1..menuEntries) whose sectors it
                                 // shares
  bool TrackZero = false;        // it covers one of sectors 1 to 5 of track 0
};

// Every used boot-table slot that shares sectors with one of the primary-table slots
// 1..menuEntries or with sectors 1 to 5 of track 0, in slot order. An entry over the same sectors
// as a menu entry is that partition itself (the boot manager's last selection in slot 2, say),
// not another one over it.
std::vector<TBootTableOverlap> FindBootTableOverlaps(const TDriveGeometry& g, const TMasterBoot& mb,
                                                     int menuEntries);

// Boot-table slots 1, 3 and 4 (slot 2 is the last selection's) holding a partition that the
// menu does not hold, that overlaps nothing FindBootTableOverlaps names, and that was not in the
// boot table when this program last wrote track 0 (the pairing record in mi says what was):
// a partition another program added since. None without a record.
std::vector<int> NewBootTablePartitions(const TDriveGeometry& g, const TMasterBoot& mb,
                                        const TManagerImage& mi, int menuEntries);

}  // namespace veldor

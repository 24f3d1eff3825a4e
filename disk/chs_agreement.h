// Whether the cylinder/head/sector fields of an entry say the same as its linear fields (first
// sector and sector count) under a geometry. Other partitioning programs keep the linear fields
// and write the CHS fields for a geometry of their own; a boot program without the extended disk
// services reads CHS only.
#pragma once

#include <optional>

#include "disk/geometry.h"
#include "disk/partition_entry.h"

namespace veldor {

// The entry with both CHS addresses computed from its linear fields (SetEntryRange: saturated
// beyond CHS reach); nothing when the entry is unused, has no sectors, or ends beyond the last
// sector of the disk, and when g has no sectors per track (a geometry not known yet).
std::optional<TPartitionEntry> ChsFromLinear(const TDriveGeometry& g, const TPartitionEntry& e);

// True when ChsFromLinear gives an entry whose CHS bytes differ from e's; an end beyond CHS
// reach agrees with either saturated form (IsSaturatedChs).
bool ChsDisagreesWithLinear(const TDriveGeometry& g, const TPartitionEntry& e);

}  // namespace veldor

// A partition entry for a test, made the way a partitioning program writes one.
#pragma once

#include <cstdint>

#include "disk/partition_entry.h"

namespace veldor::testing {

// An entry of the given type over sectors first..last, its cylinder/head/sector fields for g.
inline TPartitionEntry SectorRangeEntry(const TDriveGeometry& g, uint8_t type, int32_t first,
                                        int32_t last) {
  TPartitionEntry e;
  e.SysType = type;
  SetEntryRange(g, e, first, last);
  return e;
}

}  // namespace veldor::testing

// The geometry of a disk image when none is given: from the end addresses of the partition
// entries in sector 1 when they agree with their linear fields, else the usual translations.
#pragma once

#include <cstdint>
#include <span>

#include "disk/geometry.h"

namespace veldor {

// sector1 is the first 512 bytes of the disk; totalSectors its size in sectors. The cylinder
// count is min(1024, totalSectors / (heads * sectors)) and may be 0 for a tiny disk, which
// GeometryProblem then refuses.
TGeometryCounts GuessGeometry(uint64_t totalSectors, std::span<const uint8_t> sector1);

}  // namespace veldor

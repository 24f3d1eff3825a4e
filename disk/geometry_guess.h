// The geometry of a disk image when none is given: from the end addresses of the partition
// entries in sector 1 when they agree with their linear fields, else the usual translations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "disk/geometry.h"

namespace veldor {

// Where a disk's geometry came from: the command line, a VHD image's footer, an HDI image's
// header, the entries of sector 1, or the size.
enum class TGeometrySource { Given, Footer, Header, Entries, Size };

struct TGeometryGuess {
  TGeometryCounts Counts;
  TGeometrySource Source = TGeometrySource::Size;
};

// sector1 is the first 512 bytes of the disk; totalSectors its size in sectors. The cylinder
// count is min(1024, totalSectors / (heads * sectors)) and may be 0 for a tiny disk, which
// CheckGeometry then refuses.
TGeometryGuess GuessGeometryAndSource(uint64_t totalSectors, std::span<const uint8_t> sector1);

// The geometry an image records of itself (a VHD footer, an HDI header), fitted to a BIOS
// address (at most 1024 cylinders) and to the disk's size in sectors. Nothing when its heads or
// sectors per track cannot serve as a BIOS geometry (0, or more than 63 sectors), so that the
// guess above applies. Sets cut when the disk holds fewer cylinders than the image claims.
struct TGeometryCut {
  TGeometryCounts Recorded;  // as the image records it
  uint64_t HeldCylinders = 0;

  friend bool operator==(const TGeometryCut&, const TGeometryCut&) = default;
};
std::optional<TGeometryCounts> FitRecordedGeometry(const TGeometryCounts& recorded,
                                                   uint64_t totalSectors,
                                                   std::optional<TGeometryCut>& cut);

}  // namespace veldor

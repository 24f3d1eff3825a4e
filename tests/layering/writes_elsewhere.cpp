// A sector write outside the track-0 writer, for the link check to find. Never linked into a
// program.
#include "disk/sector_disk.h"

namespace veldor {

uint8_t WriteElsewhere(TSectorDisk& disk, std::span<const uint8_t> sector) {
  return WriteSectors(disk, kFirstHardDisk, 0, 0, 2, 1, sector);
}

}  // namespace veldor

// A sector write and a check of track 0 outside the track-0 writer, for the link check to find.
// Never linked into a program.
#include "disk/sector_disk.h"
#include "trackzero/track_zero_guard.h"

namespace veldor {

uint8_t WriteElsewhere(TSectorDisk& disk, std::span<const uint8_t> sector) {
  return WriteSectors(disk, kFirstHardDisk, 0, 0, 2, 1, sector);
}

uint8_t CheckElsewhere(TSectorDisk& disk) {
  TTrackZeroGuard guard;
  return guard.Check(disk);
}

}  // namespace veldor

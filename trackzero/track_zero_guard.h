// What sectors 1 to 5 of track 0 held when this program last read or wrote them, and the check
// the writer of trackzero/track_zero_writer.h makes with it before each write: the sectors are
// read again, and when one of them no longer holds what is remembered (another program, or the
// boot manager at a boot in between, changed it), the write is refused with
// kStatusChangedOnDisk and nothing is written. A read of the changed sectors (Reload) makes
// their new contents the ones remembered. The writer holds the only one: it sees every read and
// write of track 0 the program makes.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "disk/sector_disk.h"
#include "generated/track_zero_layout.h"

namespace veldor {

class TTrackZeroGuard {
 public:
  // Sectors 1 to 5 of track 0, the master boot record and the boot manager's.
  static constexpr int kGuardedSectors = kManagerLastSector;

  // A read or write of `count` sectors of track 0 from `firstSector` on, with its status and
  // bytes. A successful one makes the bytes of sectors 1 to 5 the ones remembered; after a
  // failed one those sectors are unknown, since a failed read may leave anything in its buffer
  // and a failed write may leave the old bytes, the new ones or neither.
  void Record(int firstSector, int count, uint8_t status, std::span<const uint8_t> bytes);
  // Before a write: reads the known sectors again in one read from sector 1 up to the last known
  // one. kStatusOk when each holds what is remembered (or none is known), kStatusChangedOnDisk
  // when one does not, the read's status when it failed. The read changes nothing remembered.
  uint8_t Check(TSectorDisk& disk) const;

 private:
  std::array<uint8_t, kGuardedSectors * kSectorSize> contents_{};
  std::bitset<kGuardedSectors> known_;
};

}  // namespace veldor

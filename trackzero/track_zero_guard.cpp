#include "trackzero/track_zero_guard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace veldor {

TDriveParameters TTrackZeroGuard::GetDriveParameters(uint8_t drive) {
  return disk_.GetDriveParameters(drive);
}

TTrackZeroGuard::TRange TTrackZeroGuard::Guarded(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                                 uint8_t sectorByte, uint8_t count) {
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  if (drive != kFirstHardDisk || head != 0 || cs.Cylinder != 0 || cs.Sector == 0 || count == 0)
    return {};
  return {cs.Sector, std::min(cs.Sector + count - 1, kGuardedSectors)};
}

void TTrackZeroGuard::Remember(TRange r, int transferFirst, std::span<const uint8_t> bytes) {
  for (int s = r.First; s <= r.Last; ++s) {
    const size_t from = static_cast<size_t>(s - transferFirst) * kSectorSize;
    if (from + kSectorSize > bytes.size()) {
      known_.reset(static_cast<size_t>(s - 1));
      continue;
    }
    std::memcpy(contents_.data() + static_cast<size_t>(s - 1) * kSectorSize, bytes.data() + from,
                kSectorSize);
    known_.set(static_cast<size_t>(s - 1));
  }
}

void TTrackZeroGuard::Forget(TRange r) {
  for (int s = r.First; s <= r.Last; ++s) known_.reset(static_cast<size_t>(s - 1));
}

uint8_t TTrackZeroGuard::ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                     uint8_t sectorByte, uint8_t count, std::span<uint8_t> buffer) {
  const uint8_t status = disk_.ReadAttempt(drive, head, cylinderByte, sectorByte, count, buffer);
  const TRange r = Guarded(drive, head, cylinderByte, sectorByte, count);
  if (!r.Empty()) {
    // What a failed read left in the buffer says nothing about the disk.
    if (status == kStatusOk)
      Remember(r, r.First, buffer);
    else
      Forget(r);
  }
  return status;
}

uint8_t TTrackZeroGuard::Verify() {
  int last = 0;
  for (int s = 1; s <= kGuardedSectors; ++s)
    if (known_[static_cast<size_t>(s - 1)]) last = s;
  if (last == 0) return kStatusOk;
  // One read from sector 1 up to the last known one; it goes to the wrapped disk, so it never
  // changes what is remembered.
  std::vector<uint8_t> now(static_cast<size_t>(last) * kSectorSize);
  const uint8_t status =
      ReadSectors(disk_, kFirstHardDisk, 0, 0, 1, static_cast<uint8_t>(last), now);
  if (status != kStatusOk) return status;
  for (int s = 1; s <= last; ++s) {
    const size_t at = static_cast<size_t>(s - 1) * kSectorSize;
    if (known_[static_cast<size_t>(s - 1)] &&
        std::memcmp(now.data() + at, contents_.data() + at, kSectorSize) != 0)
      return kStatusChangedOnDisk;
  }
  return kStatusOk;
}

uint8_t TTrackZeroGuard::WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                      uint8_t sectorByte, uint8_t count,
                                      std::span<const uint8_t> buffer) {
  const TRange r = Guarded(drive, head, cylinderByte, sectorByte, count);
  if (r.Empty()) return disk_.WriteAttempt(drive, head, cylinderByte, sectorByte, count, buffer);
  if (const uint8_t status = Verify(); status != kStatusOk) return status;
  const uint8_t status = disk_.WriteAttempt(drive, head, cylinderByte, sectorByte, count, buffer);
  // After a failed write the sectors may hold the old bytes, the new ones or neither.
  if (status == kStatusOk)
    Remember(r, r.First, buffer);
  else
    Forget(r);
  return status;
}

}  // namespace veldor

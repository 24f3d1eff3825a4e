#include "trackzero/track_zero_guard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "trackzero/track_zero.h"

namespace veldor {

void TTrackZeroGuard::Record(int firstSector, int count, uint8_t status,
                             std::span<const uint8_t> bytes) {
  if (firstSector < 1 || count <= 0) return;
  const int last = std::min(firstSector + count - 1, kGuardedSectors);
  for (int s = firstSector; s <= last; ++s) {
    const auto bit = static_cast<size_t>(s - 1);
    const size_t from = static_cast<size_t>(s - firstSector) * kSectorSize;
    if (status != kStatusOk || from + kSectorSize > bytes.size()) {
      known_.reset(bit);
      continue;
    }
    std::memcpy(contents_.data() + bit * kSectorSize, bytes.data() + from, kSectorSize);
    known_.set(bit);
  }
}

uint8_t TTrackZeroGuard::Check(TSectorDisk& disk) const {
  int last = 0;
  for (int s = 1; s <= kGuardedSectors; ++s)
    if (known_[static_cast<size_t>(s - 1)]) last = s;
  if (last == 0) return kStatusOk;
  std::vector<uint8_t> now(static_cast<size_t>(last) * kSectorSize);
  const uint8_t status = ReadTrackZeroSectors(disk, 1, static_cast<uint8_t>(last), now);
  if (status != kStatusOk) return status;
  for (int s = 1; s <= last; ++s) {
    const size_t at = static_cast<size_t>(s - 1) * kSectorSize;
    if (known_[static_cast<size_t>(s - 1)] &&
        std::memcmp(now.data() + at, contents_.data() + at, kSectorSize) != 0)
      return kStatusChangedOnDisk;
  }
  return kStatusOk;
}

}  // namespace veldor

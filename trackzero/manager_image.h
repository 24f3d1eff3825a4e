// Sectors 2 to 5 of track 0 as a byte image: the boot manager's code in two parts, its three
// option bytes, the four fixed screen lines and the name records of the menu.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "disk/sector_disk.h"
#include "generated/track_zero_layout.h"

namespace veldor {

// The offsets of the image (mgr_offset::), the record size and counts come from the layout the
// boot programs are assembled with.

// The sector of track 0 (kManagerFirstSector to kManagerLastSector) that holds byte `offset` of
// the image, and where that sector begins and ends in the image.
constexpr int ManagerSectorHolding(size_t offset) {
  return kManagerFirstSector + static_cast<int>(offset / kSectorSize);
}
constexpr size_t ManagerSectorStart(int sector) {
  return static_cast<size_t>(sector - kManagerFirstSector) * kSectorSize;
}
constexpr size_t ManagerSectorEnd(int sector) {
  return ManagerSectorStart(sector) + kSectorSize;
}
// The sector with the option bytes and the first name records, and the one with the pairing
// record.
inline constexpr int kOptionsSector = ManagerSectorHolding(mgr_offset::kAutobootTime);
inline constexpr int kPairingRecordSector = ManagerSectorHolding(mgr_offset::kPairingRecord);
static_assert(ManagerSectorHolding(mgr_offset::kSize - 1) == kManagerLastSector,
              "the image is the boot manager's sectors");

// Frame characters of code page 437.
inline constexpr uint8_t kFrameTopLeft = 0xC9, kFrameHorizontal = 0xCD, kFrameTopRight = 0xBB,
                         kFrameVertical = 0xBA, kFrameTeeLeft = 0xC7, kFrameThin = 0xC4,
                         kFrameTeeRight = 0xB6, kFrameBottomLeft = 0xC8, kFrameBottomRight = 0xBC;

struct TManagerImage {
  std::array<uint8_t, mgr_offset::kSize> Bytes{};

  // Name record k, 0..14 (record 14 only as far as the image reaches: all 48 bytes exist, but
  // only its byte 0 belongs to the records).
  std::span<uint8_t, kRecordSize> Record(int k);
  std::span<const uint8_t, kRecordSize> Record(int k) const;
  std::span<const uint8_t, kRecordSize> FixedLine(int line) const;  // 1..4

  friend bool operator==(const TManagerImage&, const TManagerImage&) = default;
};

}  // namespace veldor

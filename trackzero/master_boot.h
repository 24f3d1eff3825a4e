// Sector 1 of track 0 as a byte image: the loader area, the 12-slot primary partition table
// of the boot manager, the four-slot boot table and the signature.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/partition_entry.h"
#include "generated/track_zero_layout.h"

namespace veldor {

// The offsets of the image (mbr_offset::) and the slot counts come from the layout the boot
// programs are assembled with.

struct TMasterBoot {
  std::array<uint8_t, mbr_offset::kSize> Bytes{};

  // Primary-table slot k, 1..13.
  std::span<uint8_t, kEntrySize> PrimarySlotBytes(int k);
  std::span<const uint8_t, kEntrySize> PrimarySlotBytes(int k) const;
  // Boot-table slot d, 1..4.
  std::span<uint8_t, kEntrySize> BootSlotBytes(int d);
  std::span<const uint8_t, kEntrySize> BootSlotBytes(int d) const;

  TPartitionEntry PrimarySlot(int k) const;
  void SetPrimarySlot(int k, const TPartitionEntry& e);
  TPartitionEntry BootSlot(int d) const;
  void SetBootSlot(int d, const TPartitionEntry& e);

  bool HasSignature() const {
    return Bytes[mbr_offset::kSignature] == 0x55 && Bytes[mbr_offset::kSignature + 1] == 0xAA;
  }

  friend bool operator==(const TMasterBoot&, const TMasterBoot&) = default;
};

}  // namespace veldor

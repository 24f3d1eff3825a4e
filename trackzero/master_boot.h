// Sector 1 of track 0 as a byte image: the loader area, the 12-slot primary partition table
// of the boot manager, the four-slot boot table and the signature.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/partition_entry.h"

namespace veldor {

namespace mbr_offset {
inline constexpr size_t kLoaderArea = 0x000;
inline constexpr size_t kLoaderAreaSize = 0x0EE;
inline constexpr size_t kPrimaryTable = 0x0EE;
// The disk identifier (four bytes) and the two bytes after it, at the end of the unused
// primary-table slot 13: other systems find the disk and its partitions by the identifier.
inline constexpr size_t kDiskIdentifier = 0x1B8;
inline constexpr size_t kDiskIdentifierAreaSize = 6;
inline constexpr size_t kBootTable = 0x1BE;
inline constexpr size_t kSignature = 0x1FE;
}  // namespace mbr_offset

inline constexpr int kPrimarySlots = 12;  // slot 13 (1AEh) exists but is never used
inline constexpr int kBootSlots = 4;
inline constexpr int kLastSelectionSlot = 2;  // boot-table slot the boot manager boots from

struct TMasterBoot {
  std::array<uint8_t, 512> Bytes{};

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

  bool HasSignature() const { return Bytes[0x1FE] == 0x55 && Bytes[0x1FF] == 0xAA; }

  friend bool operator==(const TMasterBoot&, const TMasterBoot&) = default;
};

}  // namespace veldor

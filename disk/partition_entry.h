// The 16-byte partition entry of both tables of the master boot record.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/geometry.h"

namespace veldor {

inline constexpr size_t kEntrySize = 16;

// Byte offsets inside an entry.
namespace entry_offset {
inline constexpr size_t kBootIndicator = 0;
inline constexpr size_t kStartHead = 1;
inline constexpr size_t kStartSector = 2;
inline constexpr size_t kStartCylinder = 3;
inline constexpr size_t kSysType = 4;
inline constexpr size_t kEndHead = 5;
inline constexpr size_t kEndSector = 6;
inline constexpr size_t kEndCylinder = 7;
inline constexpr size_t kFirstSector = 8;
inline constexpr size_t kSectorCount = 12;
}  // namespace entry_offset

inline constexpr uint8_t kTypeUnused = 0x00;
inline constexpr uint8_t kTypeExtended = 0x05;
inline constexpr uint8_t kTypeDummy = 0xFF;
inline constexpr uint8_t kTypeGptProtective = 0xEE;

struct TPartitionEntry {
  uint8_t BootIndicator = 0;
  uint8_t StartHead = 0;
  uint8_t StartSector = 0;  // bits 0-5 sector, bits 6-7 cylinder bits 8-9
  uint8_t StartCylinder = 0;
  uint8_t SysType = 0;
  uint8_t EndHead = 0;
  uint8_t EndSector = 0;
  uint8_t EndCylinder = 0;
  uint32_t FirstSector = 0;
  uint32_t SectorCount = 0;

  static TPartitionEntry FromBytes(std::span<const uint8_t, kEntrySize> bytes);
  std::array<uint8_t, kEntrySize> ToBytes() const;
  void StoreTo(std::span<uint8_t, kEntrySize> bytes) const;

  bool Used() const { return SysType != kTypeUnused; }

  friend bool operator==(const TPartitionEntry&, const TPartitionEntry&) = default;
};

// First and last absolute sector of an entry, from its CHS fields (never from FirstSector).
int32_t EntryFirstSector(const TDriveGeometry& g, const TPartitionEntry& e);
int32_t EntryLastSector(const TDriveGeometry& g, const TPartitionEntry& e);

// Sets the CHS fields of both ends from absolute sector numbers, and FirstSector and
// SectorCount to match. Cylinders above 1023 lose their high bits, as packing does.
void SetEntryRange(const TDriveGeometry& g, TPartitionEntry& e, int32_t first, int32_t last);

}  // namespace veldor

// The 16-byte partition entry of both tables of the master boot record.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/geometry.h"
#include "generated/track_zero_layout.h"

namespace veldor {

// The size and the byte offsets inside an entry (entry_offset::) come from the track-0 layout.
inline constexpr size_t kEntrySize = entry_offset::kSize;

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
  void StoreTo(std::span<uint8_t, kEntrySize> bytes) const;

  bool Used() const { return SysType != kTypeUnused; }

  friend bool operator==(const TPartitionEntry&, const TPartitionEntry&) = default;
};

// Where an entry lies: its first and last absolute sector. The one place that decides it.
// Each end comes from its CHS address, as a BIOS without extended services reads it, unless
// that address cannot name the end: then from the linear fields (FirstSector for the first,
// FirstSector + SectorCount - 1 for the last). An address cannot name its end when its cylinder
// is 1023 and either the linear sector lies at or beyond ChsReach(g), or the address is a
// saturated one (IsSaturatedChs) and the linear sector lies past the sector it names. An entry
// without sectors keeps its CHS addresses. CHS fields that disagree with the linear ones in any
// other way still win, as they always did: the table checks offer to rewrite them.
int64_t EntryFirstSector(const TDriveGeometry& g, const TPartitionEntry& e);
int64_t EntryLastSector(const TDriveGeometry& g, const TPartitionEntry& e);

// True when the packed address (cylinder and sector bytes, head) is the saturated one: cylinder
// 1023 with head 254 and sector 63, or with g's highest head and sector.
bool IsSaturatedChs(const TDriveGeometry& g, uint8_t cylinderByte, uint8_t sectorByte,
                    uint8_t head);

// Sets FirstSector and SectorCount from absolute sector numbers, and the CHS fields of both
// ends to match: the exact address within ChsReach(g), beyond it cylinder 1023 with g's highest
// head and sector, as partitioning tools write it.
void SetEntryRange(const TDriveGeometry& g, TPartitionEntry& e, int64_t first, int64_t last);

}  // namespace veldor

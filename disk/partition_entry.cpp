/*
 * Converts partition entries between their on-disk bytes and fields, and between those fields and
 * absolute sector numbers. Each end of a partition is stored twice, as a packed CHS address and
 * through the linear fields. Reading an end chooses one of the two, while setting a range writes
 * both from the same numbers. Beyond the CHS reach the writer stores a saturated address, and that
 * is what sends the reader to the linear value.
 */
#include "disk/partition_entry.h"

#include "disk/bytes.h"

namespace veldor {

using namespace entry_offset;

TPartitionEntry TPartitionEntry::FromBytes(std::span<const uint8_t, kEntrySize> b) {
  TPartitionEntry e;
  e.BootIndicator = b[kBootIndicator];
  e.StartHead = b[kStartHead];
  e.StartSector = b[kStartSector];
  e.StartCylinder = b[kStartCylinder];
  e.SysType = b[kSysType];
  e.EndHead = b[kEndHead];
  e.EndSector = b[kEndSector];
  e.EndCylinder = b[kEndCylinder];
  e.FirstSector = GetLe32(b.data() + kFirstSector);
  e.SectorCount = GetLe32(b.data() + kSectorCount);
  return e;
}

void TPartitionEntry::StoreTo(std::span<uint8_t, kEntrySize> b) const {
  b[kBootIndicator] = BootIndicator;
  b[kStartHead] = StartHead;
  b[kStartSector] = StartSector;
  b[kStartCylinder] = StartCylinder;
  b[kSysType] = SysType;
  b[kEndHead] = EndHead;
  b[kEndSector] = EndSector;
  b[kEndCylinder] = EndCylinder;
  PutLe32(b.data() + kFirstSector, FirstSector);
  PutLe32(b.data() + kSectorCount, SectorCount);
}

namespace {

constexpr uint16_t kSaturatedCylinder = 1023;
constexpr uint8_t kSaturatedHead = 254;
constexpr uint8_t kSaturatedSector = 63;

// One end of an entry: its CHS address, or the linear sector where the address cannot name it.
int64_t EndSector(const TDriveGeometry& g, uint8_t cylinderByte, uint8_t sectorByte, uint8_t head,
                  int64_t linear) {
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  const int64_t chs = AbsoluteSector(g, cs.Cylinder, head, cs.Sector);
  if (cs.Cylinder != kSaturatedCylinder) return chs;
  if (linear >= ChsReach(g)) return linear;
  // A saturated address can name a sector short of the last one CHS can reach, for example head
  // 254 on a drive whose MaxHead is 255. An end in that last track is below the reach, so the test
  // above misses it and this one takes the linear value.
  if (linear > chs && IsSaturatedChs(g, cylinderByte, sectorByte, head)) return linear;
  return chs;
}

struct TPackedAddress {
  uint8_t Head = 0;
  TPackedCylinder Packed;
};

TPackedAddress AddressOf(const TDriveGeometry& g, int64_t sector) {
  if (sector >= ChsReach(g))
    return {g.MaxHead, PackCylinder(kSaturatedCylinder, g.SectorsPerTrack)};
  const TChs a = SectorToChs(g, sector);
  return {a.Head, PackCylinder(static_cast<uint16_t>(a.Cylinder), a.Sector)};
}

}  // namespace

bool IsSaturatedChs(const TDriveGeometry& g, uint8_t cylinderByte, uint8_t sectorByte,
                    uint8_t head) {
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  if (cs.Cylinder != kSaturatedCylinder) return false;
  // Either form counts, whatever the drive: with MaxHead 15 and 63 sectors per track, both
  // 1023/254/63 and 1023/15/63 are saturated. The second is the one AddressOf writes.
  return (head == kSaturatedHead && cs.Sector == kSaturatedSector) ||
         (head == g.MaxHead && cs.Sector == g.SectorsPerTrack);
}

int64_t EntryFirstSector(const TDriveGeometry& g, const TPartitionEntry& e) {
  if (e.SectorCount == 0) {
    const TCylinderSector cs = UnpackCylinder(e.StartCylinder, e.StartSector);
    return AbsoluteSector(g, cs.Cylinder, e.StartHead, cs.Sector);
  }
  return EndSector(g, e.StartCylinder, e.StartSector, e.StartHead, int64_t{e.FirstSector});
}

int64_t EntryLastSector(const TDriveGeometry& g, const TPartitionEntry& e) {
  // Without sectors the linear formula would put the end before the start: FirstSector 2048 would
  // give 2048 + 0 - 1 = 2047.
  if (e.SectorCount == 0) {
    const TCylinderSector cs = UnpackCylinder(e.EndCylinder, e.EndSector);
    return AbsoluteSector(g, cs.Cylinder, e.EndHead, cs.Sector);
  }
  // Widening FirstSector first keeps the sum from wrapping at 32 bits: 4294967295 + 2 - 1 gives
  // 4294967296.
  return EndSector(g, e.EndCylinder, e.EndSector, e.EndHead,
                   int64_t{e.FirstSector} + e.SectorCount - 1);
}

void SetEntryRange(const TDriveGeometry& g, TPartitionEntry& e, int64_t first, int64_t last) {
  const TPackedAddress a = AddressOf(g, first);
  e.StartHead = a.Head;
  e.StartSector = a.Packed.SectorByte;
  e.StartCylinder = a.Packed.CylinderByte;
  const TPackedAddress b = AddressOf(g, last);
  e.EndHead = b.Head;
  e.EndSector = b.Packed.SectorByte;
  e.EndCylinder = b.Packed.CylinderByte;
  // The range includes both ends, so 2048 to 4095 gives 2048 sectors. First sector and count must
  // fit 32 bits, as the casts keep only the low ones.
  e.FirstSector = static_cast<uint32_t>(first);
  e.SectorCount = static_cast<uint32_t>(last - first + 1);
}

}  // namespace veldor

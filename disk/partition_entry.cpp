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

std::array<uint8_t, kEntrySize> TPartitionEntry::ToBytes() const {
  std::array<uint8_t, kEntrySize> b{};
  StoreTo(b);
  return b;
}

int32_t EntryFirstSector(const TDriveGeometry& g, const TPartitionEntry& e) {
  const TCylinderSector cs = UnpackCylinder(e.StartCylinder, e.StartSector);
  return AbsoluteSector(g, cs.Cylinder, e.StartHead, cs.Sector);
}

int32_t EntryLastSector(const TDriveGeometry& g, const TPartitionEntry& e) {
  const TCylinderSector cs = UnpackCylinder(e.EndCylinder, e.EndSector);
  return AbsoluteSector(g, cs.Cylinder, e.EndHead, cs.Sector);
}

void SetEntryRange(const TDriveGeometry& g, TPartitionEntry& e, int32_t first, int32_t last) {
  const TChs a = SectorToChs(g, first);
  const TPackedCylinder pa = PackCylinder(a.Cylinder, a.Sector);
  e.StartHead = a.Head;
  e.StartSector = pa.SectorByte;
  e.StartCylinder = pa.CylinderByte;
  const TChs b = SectorToChs(g, last);
  const TPackedCylinder pb = PackCylinder(b.Cylinder, b.Sector);
  e.EndHead = b.Head;
  e.EndSector = pb.SectorByte;
  e.EndCylinder = pb.CylinderByte;
  e.FirstSector = static_cast<uint32_t>(first);
  e.SectorCount = static_cast<uint32_t>(last - first + 1);
}

}  // namespace veldor

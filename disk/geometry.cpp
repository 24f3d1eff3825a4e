#include "disk/geometry.h"

#include <algorithm>
#include <charconv>

namespace veldor {

namespace {

int64_t SectorsPerCylinder(const TDriveGeometry& g) {
  return int64_t{g.SectorsPerTrack} * (int64_t{g.MaxHead} + 1);
}

}  // namespace

int64_t AbsoluteSector(const TDriveGeometry& g, uint32_t cylinder, uint8_t head, uint8_t sector) {
  const int64_t spt = g.SectorsPerTrack;
  return int64_t{cylinder} * SectorsPerCylinder(g) + int64_t{head} * spt + int64_t{sector} - 1;
}

int64_t LastChsSector(const TDriveGeometry& g) {
  return AbsoluteSector(g, g.MaxCylinder, g.MaxHead, g.SectorsPerTrack);
}

int64_t ChsReach(const TDriveGeometry& g) {
  return int64_t{kMaxCylinders} * SectorsPerCylinder(g);
}

uint64_t DiskSectorCount(const TDriveGeometry& g) {
  const uint64_t chs = static_cast<uint64_t>(LastChsSector(g) + 1);
  const bool fullChs = g.MaxCylinder + 1u == kMaxCylinders;
  if (!fullChs || g.TotalSectors <= chs) return chs;
  // The linear fields of an entry name sectors below 2^32; what lies beyond is out of reach.
  return std::min(g.TotalSectors, kMaxLinearSectors);
}

int64_t LastDiskSector(const TDriveGeometry& g) {
  return static_cast<int64_t>(DiskSectorCount(g)) - 1;
}

uint64_t DiskCylinders(const TDriveGeometry& g) {
  const int64_t spc = SectorsPerCylinder(g);
  const uint64_t chs = uint64_t{g.MaxCylinder} + 1;
  if (spc == 0) return chs;
  return std::max(chs, DiskSectorCount(g) / static_cast<uint64_t>(spc));
}

TChs SectorToChs(const TDriveGeometry& g, int64_t n) {
  const int64_t spt = g.SectorsPerTrack;
  const int64_t spc = SectorsPerCylinder(g);
  const int64_t r = n % spc;
  TChs chs;
  chs.Cylinder = static_cast<uint32_t>(n / spc);
  chs.Head = static_cast<uint8_t>(r / spt);
  chs.Sector = static_cast<uint8_t>(r % spt + 1);
  return chs;
}

TPackedCylinder PackCylinder(uint16_t cylinder, uint8_t sectorByte) {
  TPackedCylinder p;
  p.CylinderByte = static_cast<uint8_t>(cylinder & 0xFF);
  p.SectorByte = static_cast<uint8_t>((sectorByte & 0x3F) + ((cylinder >> 2) & 0xC0));
  return p;
}

TCylinderSector UnpackCylinder(uint8_t cylinderByte, uint8_t sectorByte) {
  TCylinderSector cs;
  cs.Sector = static_cast<uint8_t>(sectorByte & 0x3F);
  cs.Cylinder = static_cast<uint16_t>(cylinderByte + (sectorByte & 0xC0) * 4);
  return cs;
}

std::optional<TGeometryOverrun> GeometryOverrun(const TGeometryCounts& c, uint64_t totalSectors) {
  const uint64_t perCylinder = uint64_t{c.Heads} * c.Sectors;
  const uint64_t addressed = uint64_t{c.Cylinders} * perCylinder;
  if (addressed <= totalSectors) return std::nullopt;
  return TGeometryOverrun{addressed, totalSectors / perCylinder};
}

TGeometryFault CheckGeometry(const TGeometryCounts& c) {
  if (c.Cylinders == 0) return TGeometryFault::NoCylinders;
  if (c.Heads == 0) return TGeometryFault::NoHeads;
  if (c.Sectors == 0) return TGeometryFault::NoSectors;
  if (c.Heads > kMaxHeads) return TGeometryFault::TooManyHeads;
  if (c.Sectors > kMaxSectorsPerTrack) return TGeometryFault::TooManySectors;
  return TGeometryFault::None;
}

TDriveGeometry GeometryFromCounts(const TGeometryCounts& c) {
  TDriveGeometry g;
  g.MaxCylinder = static_cast<uint16_t>(std::min(c.Cylinders, kMaxCylinders) - 1);
  g.MaxHead = static_cast<uint8_t>(c.Heads - 1);
  g.SectorsPerTrack = static_cast<uint8_t>(c.Sectors);
  return g;
}

TGeometryCounts CountsFromGeometry(const TDriveGeometry& g) {
  return {uint32_t{g.MaxCylinder} + 1, uint32_t{g.MaxHead} + 1, g.SectorsPerTrack};
}

std::optional<TGeometryCounts> ParseGeometryText(std::string_view text, TGeometryTextFault& fault) {
  fault = TGeometryTextFault::None;
  uint32_t values[3] = {0, 0, 0};
  std::string_view rest = text;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = i < 2 ? rest.find(',') : std::string_view::npos;
    if (i < 2 && comma == std::string_view::npos) {
      fault = TGeometryTextFault::NotThreeFields;
      return std::nullopt;
    }
    const std::string_view field = rest.substr(0, comma);
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, values[i]);
    if (field.empty() || ec != std::errc() || ptr != end) {
      fault = TGeometryTextFault::NotDecimalCounts;
      return std::nullopt;
    }
    if (i < 2) rest = rest.substr(comma + 1);
  }
  return TGeometryCounts{values[0], values[1], values[2]};
}

std::string GeometryText(const TGeometryCounts& c) {
  return std::to_string(c.Cylinders) + "," + std::to_string(c.Heads) + "," +
         std::to_string(c.Sectors);
}

}  // namespace veldor

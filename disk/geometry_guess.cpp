#include "disk/geometry_guess.h"

#include <algorithm>

#include "disk/bytes.h"

namespace veldor {
namespace {

constexpr size_t kBootTable = 0x1BE;
constexpr size_t kEntrySize = 16;

struct TEntryView {
  uint8_t Type;
  uint8_t StartHead, StartSectorByte, StartCylinderByte;
  uint8_t EndHead, EndSectorByte, EndCylinderByte;
  uint32_t First, Count;
};

TEntryView ViewAt(std::span<const uint8_t> s, size_t off) {
  const uint8_t* p = s.data() + off;
  return {p[4], p[1], p[2], p[3], p[5], p[6], p[7], GetLe32(p + 8), GetLe32(p + 12)};
}

// True when the CHS address names the linear sector under heads/sectors, or when the linear
// sector lies beyond what CHS can hold (such entries carry a clamped address).
bool Agrees(uint32_t heads, uint32_t sectors, uint8_t head, uint8_t sectorByte,
            uint8_t cylinderByte, uint64_t linear) {
  const uint64_t cylinder = cylinderByte + uint64_t{(sectorByte & 0xC0u)} * 4;
  const uint64_t sector = sectorByte & 0x3Fu;
  if (linear / (heads * sectors) >= kMaxCylinders) return true;
  if (sector == 0 || sector > sectors || head >= heads) return false;
  return (cylinder * heads + head) * sectors + sector - 1 == linear;
}

}  // namespace

TGeometryGuess GuessGeometryAndSource(uint64_t totalSectors, std::span<const uint8_t> sector1) {
  uint32_t heads = 0, sectors = 0;
  bool anyEntry = false;
  const bool signed55AA = sector1.size() >= 512 && sector1[510] == 0x55 && sector1[511] == 0xAA;
  if (signed55AA) {
    for (size_t i = 0; i < 4; ++i) {
      const TEntryView e = ViewAt(sector1, kBootTable + i * kEntrySize);
      if (e.Type == 0 || e.Count == 0) continue;
      anyEntry = true;
      heads = std::max<uint32_t>(heads, uint32_t{e.EndHead} + 1);
      sectors = std::max<uint32_t>(sectors, e.EndSectorByte & 0x3Fu);
    }
  }
  bool agree = anyEntry && sectors != 0;
  for (size_t i = 0; agree && i < 4; ++i) {
    const TEntryView e = ViewAt(sector1, kBootTable + i * kEntrySize);
    if (e.Type == 0 || e.Count == 0) continue;
    agree = Agrees(heads, sectors, e.StartHead, e.StartSectorByte, e.StartCylinderByte, e.First) &&
            Agrees(heads, sectors, e.EndHead, e.EndSectorByte, e.EndCylinderByte,
                   uint64_t{e.First} + e.Count - 1);
  }
  if (!agree) {
    sectors = 63;
    heads = totalSectors <= uint64_t{1024} * 16 * 63 ? 16 : 255;
  }
  const uint64_t cylinders = std::min<uint64_t>(kMaxCylinders, totalSectors / (heads * sectors));
  return {{static_cast<uint32_t>(cylinders), heads, sectors},
          agree ? TGeometrySource::Entries : TGeometrySource::Size};
}

std::optional<TGeometryCounts> FitRecordedGeometry(const TGeometryCounts& footer,
                                                   uint64_t totalSectors,
                                                   std::optional<TGeometryCut>& cut) {
  if (footer.Heads == 0 || footer.Heads > kMaxHeads || footer.Sectors == 0 ||
      footer.Sectors > kMaxSectorsPerTrack || footer.Cylinders == 0)
    return std::nullopt;
  const uint64_t held = totalSectors / (uint64_t{footer.Heads} * footer.Sectors);
  if (held == 0) return std::nullopt;
  uint64_t cylinders = std::min<uint64_t>(footer.Cylinders, kMaxCylinders);
  if (held < cylinders) {
    cut = TGeometryCut{footer, held};
    cylinders = held;
  }
  return TGeometryCounts{static_cast<uint32_t>(cylinders), footer.Heads, footer.Sectors};
}

}  // namespace veldor

// The area map on random tables and geometries, also of disks beyond CHS reach: never crashes,
// the areas come in disk order, free areas never overlap what is listed nor reach past the
// disk, and claiming keeps the list in order.
#include <cstdlib>
#include <cstring>

#include "disk/disk_area.h"
#include "disk/geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kTables = 16 * 16;
  if (size < 6 + kTables) return 0;
  veldor::TGeometryCounts counts{1u + static_cast<unsigned>(data[0] | (data[1] << 8)) % 1024u,
                                 1u + data[2], 1u + data[3] % 63u};
  veldor::TDriveGeometry g = veldor::GeometryFromCounts(counts);
  // Odd data[5]: the disk is larger than the CHS geometry, up to beyond what the linear fields
  // reach.
  if (data[5] & 1)
    g.TotalSectors = static_cast<uint64_t>(veldor::LastChsSector(g) + 1) +
                     (static_cast<uint64_t>(data[5] >> 1) << 26);
  const bool installed = data[4] & 1;
  std::array<veldor::TPartitionEntry, 12> primary;
  std::array<veldor::TPartitionEntry, 4> boot;
  for (size_t i = 0; i < 16; ++i) {
    std::span<const uint8_t, 16> bytes(data + 6 + 16 * i, 16);
    (i < 12 ? primary[i] : boot[i - 12]) = veldor::TPartitionEntry::FromBytes(bytes);
  }
  veldor::TAreaList areas = veldor::BuildAreaList(g, installed, primary, boot);
  for (size_t i = 1; i < areas.size(); ++i)
    if (areas[i].FirstSector < areas[i - 1].FirstSector) std::abort();
  for (const auto& a : areas) {
    if (!a.IsFree) continue;
    if (a.LastSector < a.FirstSector || a.LastSector > veldor::LastDiskSector(g)) std::abort();
    for (const auto& b : areas) {
      if (b.IsFree || &a == &b) continue;
      if (b.LastSector >= b.FirstSector && a.FirstSector <= b.LastSector &&
          b.FirstSector <= a.LastSector)
        std::abort();
    }
  }
  // Claim from a free area chosen by the input.
  size_t rest = 6 + kTables;
  while (rest + 3 <= size && !areas.empty()) {
    const size_t at = data[rest] % areas.size();
    const int64_t sectors = (data[rest + 1] | (data[rest + 2] << 8)) - 100;
    const veldor::TDiskArea before = areas[at];
    const size_t count = areas.size();
    const bool ok = veldor::ClaimArea(areas, at, sectors);
    if (ok && (!before.IsFree || sectors <= 0 || sectors > veldor::AreaSize(before))) std::abort();
    if (!ok && areas.size() != count) std::abort();
    for (size_t i = 1; i < areas.size(); ++i)
      if (areas[i].FirstSector < areas[i - 1].FirstSector) std::abort();
    rest += 3;
  }
  veldor::DisposeAreaList(areas);
  if (!areas.empty()) std::abort();
  return 0;
}

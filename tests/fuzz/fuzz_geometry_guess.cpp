// The geometry guess on random disk sizes and first sectors (sector 1 comes from the disk and
// may hold anything, or be cut short): never crashes, reads nothing outside the bytes given, and
// gives counts the conversions can work with whenever the disk holds a cylinder. A guess taken
// from the entries agrees with every used entry, checked here by its own arithmetic.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "disk/geometry.h"
#include "disk/geometry_guess.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The CHS address at p (head, sector byte, cylinder byte) names sector `linear`, or `linear`
// lies beyond 1024 cylinders, where entries carry a clamped address.
bool Names(const uint8_t* p, uint64_t linear, uint64_t heads, uint64_t sectors) {
  if (linear / (heads * sectors) >= 1024) return true;
  const uint64_t head = p[0], sector = p[1] & 0x3Fu;
  const uint64_t cylinder = p[2] | uint64_t{p[1] & 0xC0u} << 2;
  if (sector == 0 || sector > sectors || head >= heads) return false;
  return (cylinder * heads + head) * sectors + sector - 1 == linear;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t total = 0;
  std::memcpy(&total, data, 8);
  total >>= data[0] & 0x3F;  // small disks as often as large ones
  // A copy of exactly the bytes given, so that a read past them is caught.
  const std::vector<uint8_t> sector1(data + 8, data + size);
  const veldor::TGeometryCounts c = veldor::GuessGeometryAndSource(total, sector1).Counts;

  if (c.Heads < 1 || c.Heads > 256 || c.Sectors < 1 || c.Sectors > 63) std::abort();
  if (c.Cylinders != std::min<uint64_t>(1024, total / (uint64_t{c.Heads} * c.Sectors)))
    std::abort();
  if (c.Cylinders > 0 && veldor::CheckGeometry(c) != veldor::TGeometryFault::None) std::abort();

  const bool fallback =
      c.Sectors == 63 && (c.Heads == 16 || c.Heads == 255);  // the usual translations
  const bool signed55AA = sector1.size() >= 512 && sector1[510] == 0x55 && sector1[511] == 0xAA;
  if (fallback || !signed55AA) {
    if (!fallback) std::abort();  // without a signature only the translations are left
    return 0;
  }
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t* e = sector1.data() + 0x1BE + 16 * i;
    const uint32_t first = Le32(e + 8), count = Le32(e + 12);
    if (e[4] == 0 || count == 0) continue;
    if (!Names(e + 1, first, c.Heads, c.Sectors) ||
        !Names(e + 5, uint64_t{first} + count - 1, c.Heads, c.Sectors))
      std::abort();
  }
  return 0;
}

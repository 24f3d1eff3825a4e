// VHD footers put together byte by byte as the format lays them out, for tests that make an
// image without qemu-img or damage one on purpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "disk/bytes.h"
#include "disk/geometry.h"
#include "disk/vhd_image.h"

namespace veldor::testing {

// The 512-byte footer of a disk of diskBytes with the recorded geometry, its checksum right.
// dataOffset points at the dynamic disk header; a fixed image has none.
inline std::vector<uint8_t> VhdFooter(uint64_t diskBytes, uint32_t diskType,
                                      const TGeometryCounts& geometry,
                                      uint64_t dataOffset = ~uint64_t{0}) {
  std::vector<uint8_t> footer(kVhdFooterSize, 0);
  std::copy_n("conectix", 8, footer.begin());
  PutBe32(&footer[8], 2);  // features: reserved, always set
  PutBe32(&footer[12], 0x00010000);
  PutBe64(&footer[kVhdFooterDataOffset], dataOffset);
  PutBe64(&footer[40], diskBytes);  // the original size
  PutBe64(&footer[kVhdFooterCurrentSize], diskBytes);
  footer[kVhdFooterGeometry] = static_cast<uint8_t>(geometry.Cylinders >> 8);
  footer[kVhdFooterGeometry + 1] = static_cast<uint8_t>(geometry.Cylinders);
  footer[kVhdFooterGeometry + 2] = static_cast<uint8_t>(geometry.Heads);
  footer[kVhdFooterGeometry + 3] = static_cast<uint8_t>(geometry.Sectors);
  PutBe32(&footer[kVhdFooterDiskType], diskType);
  PutBe32(&footer[kVhdFooterChecksum], VhdChecksum(footer, kVhdFooterChecksum));
  return footer;
}

// A fixed VHD image: the disk's sectors, then the footer.
inline std::vector<uint8_t> FixedVhd(std::vector<uint8_t> disk, const TGeometryCounts& geometry) {
  const std::vector<uint8_t> footer = VhdFooter(disk.size(), kVhdFixed, geometry);
  disk.insert(disk.end(), footer.begin(), footer.end());
  return disk;
}

}  // namespace veldor::testing

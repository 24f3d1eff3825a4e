// Which kind of file holds the disk, decided by its content alone (never by its name): a raw
// image (or block device), a VHD image or an 86Box/PCem HDI image (a header, then the raw disk),
// which this program reads and writes natively, or another container format whose bytes are not
// the disk's sectors. Those are named and refused, so that nothing in them is ever taken for a
// partition table or written over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "disk/geometry.h"

namespace veldor {

// How much of the file's start DetectContainer looks at.
inline constexpr size_t kContainerProbeSize = 4096;

enum class TContainerKind { Raw, Vhd, Hdi, Refused };

// The formats that are refused.
enum class TRefusedFormat {
  None,
  Qcow,
  Qcow2,
  Qed,
  Vdi,
  VmdkSparse,
  VmdkEsxSparse,
  VmdkDescriptor,  // the disk lies in the extent files it names
  Vhdx,
  Parallels,
  BochsGrowing,
  VhdWithoutFooter,  // the copy of a VHD footer at the start, none at the end: cut off
};
// The last format, for tables that go through them all.
inline constexpr TRefusedFormat kLastRefusedFormat = TRefusedFormat::VhdWithoutFooter;

struct TContainerCheck {
  TContainerKind Kind = TContainerKind::Raw;
  TRefusedFormat Refused = TRefusedFormat::None;  // for Refused
  // For Hdi: where the disk's sectors begin, how many bytes they take, the geometry the header
  // records.
  uint64_t DataOffset = 0;
  uint64_t DataBytes = 0;
  TGeometryCounts Recorded;
};

// head holds the first min(size, kContainerProbeSize) bytes of the file, tail its last
// min(size, 512) bytes.
TContainerCheck DetectContainer(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                                uint64_t size);

}  // namespace veldor

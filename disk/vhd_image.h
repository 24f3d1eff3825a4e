// Virtual hard disk images in the VHD format (Virtual PC, 86Box, DOSBox-X, Bochs "vpc", QEMU
// format=vpc), fixed and dynamic, read and written in place.
//
// A fixed image is the disk's sectors followed by a 512-byte footer. A dynamic image starts with
// a copy of the footer, then a 1024-byte header that points at the block allocation table
// (BAT); each allocated block holds a sector bitmap and then the block's sectors, and the footer
// ends the file. All numbers are big-endian; the footer and the header carry a one's-complement
// checksum of their bytes. Writes keep all of it valid: a write into a block that is not yet
// allocated appends the block and moves the footer behind it, in an order that leaves a usable
// image after every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "disk/geometry.h"

namespace veldor {

inline constexpr size_t kVhdFooterSize = 512;
inline constexpr size_t kVhdHeaderSize = 1024;
inline constexpr uint32_t kVhdFixed = 2;
inline constexpr uint32_t kVhdDynamic = 3;
inline constexpr uint32_t kVhdDifferencing = 4;
inline constexpr uint32_t kVhdUnallocated = 0xFFFFFFFF;

// Named offsets of the footer.
inline constexpr size_t kVhdFooterDataOffset = 16;
inline constexpr size_t kVhdFooterCurrentSize = 48;
inline constexpr size_t kVhdFooterGeometry = 56;
inline constexpr size_t kVhdFooterDiskType = 60;
inline constexpr size_t kVhdFooterChecksum = 64;

// Named offsets of the dynamic disk header.
inline constexpr size_t kVhdHeaderTableOffset = 16;
inline constexpr size_t kVhdHeaderVersion = 24;
inline constexpr size_t kVhdHeaderMaxTableEntries = 28;
inline constexpr size_t kVhdHeaderBlockSize = 32;
inline constexpr size_t kVhdHeaderChecksum = 36;

// True when the bytes begin with the footer's cookie "conectix".
bool HasVhdFooterCookie(std::span<const uint8_t> bytes);

// The one's complement of the sum of all bytes, the four checksum bytes at checksumOffset
// counted as zero.
uint32_t VhdChecksum(std::span<const uint8_t> bytes, size_t checksumOffset);

// Why an image is not taken. Value carries the number the text names where there is one.
enum class TVhdFault {
  None,
  NotWholeSectors,  // the file is no whole number of sectors
  CannotReadFooter,
  FooterMissing,
  FooterChecksum,
  Differencing,
  UnknownDiskType,      // Value: the disk type
  SizeNotWholeSectors,  // Value: the disk size in bytes the footer gives
  FixedCutOff,          // a fixed image shorter than the size in its footer
  HeaderOutside,        // the dynamic disk header
  CannotReadHeader,
  HeaderMissing,
  HeaderChecksum,
  HeaderVersion,
  BlockSizeNotPowerOfTwo,  // Value: the block size in bytes
  TableTooSmall,           // the block allocation table, for the disk size
  TableOutside,
  CannotReadTable,
  BlockOutside,  // Value: the block's number
  Overlap,       // blocks or tables share bytes
};
// The last fault, for tables that go through them all.
inline constexpr TVhdFault kLastVhdFault = TVhdFault::Overlap;

struct TVhdError {
  TVhdFault Fault = TVhdFault::None;
  uint64_t Value = 0;
  bool operator==(const TVhdError&) const = default;
};

// The fields of a footer this program uses.
struct TVhdFooter {
  uint64_t DataOffset = 0;
  uint64_t CurrentSize = 0;
  uint16_t Cylinders = 0;
  uint8_t Heads = 0;
  uint8_t SectorsPerTrack = 0;
  uint32_t DiskType = 0;
};

// The footer's fields, or an empty optional and why when the cookie or checksum is wrong.
std::optional<TVhdFooter> ParseVhdFooter(std::span<const uint8_t> footer, TVhdError& error);

class TVhdImage {
 public:
  // Examines the image on fd (owned by the caller) whose last 512 bytes are a VHD footer. Only
  // fixed and dynamic images whose structures are sound are taken; otherwise nullptr and why, and
  // nothing was written.
  static std::unique_ptr<TVhdImage> Open(int fd, uint64_t fileSize, TVhdError& error);

  // The disk's size in sectors as the footer gives it.
  uint64_t Sectors() const { return footer_.CurrentSize / 512; }
  bool Dynamic() const { return footer_.DiskType == kVhdDynamic; }
  // Cylinders, heads and sectors per track as the footer records them.
  TGeometryCounts FooterGeometry() const;

  // Whole sectors from lba; the range lies within Sectors(). False on an I/O error. Sectors of
  // a dynamic image that were never written read as zeros.
  bool Read(uint64_t lba, size_t count, uint8_t* data);
  // False on an I/O error; the data is on the medium when it returns true.
  bool Write(uint64_t lba, size_t count, const uint8_t* data);

 private:
  TVhdImage(int fd, uint64_t fileSize, const TVhdFooter& footer,
            std::span<const uint8_t> footerBytes);
  TVhdError LoadDynamic();
  uint64_t BlockOffset(size_t block) const { return uint64_t{bat_[block]} * 512; }
  bool ReadInBlock(size_t block, uint32_t first, uint32_t count, uint8_t* data);
  bool WriteInBlock(size_t block, uint32_t first, uint32_t count, const uint8_t* data);
  bool AllocateBlock(size_t block, uint32_t first, uint32_t count, const uint8_t* data);

  int fd_;
  TVhdFooter footer_;
  std::vector<uint8_t> footerBytes_;
  // Dynamic images only.
  uint64_t footerOffset_ = 0;  // where the footer at the end of the file lies
  uint64_t tableOffset_ = 0;
  uint32_t blockSize_ = 0;
  uint32_t sectorsPerBlock_ = 0;
  uint32_t bitmapBytes_ = 0;  // the sector bitmap in front of each block, whole sectors
  std::vector<uint32_t> bat_;
};

}  // namespace veldor

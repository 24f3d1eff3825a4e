/*
 * Reads and writes the sectors of a virtual disk kept in a VHD file. In a fixed image the sectors
 * lie in order from the start of the file, in a dynamic one a table maps blocks to places in it.
 * Open checks the footer at the end of the file and, for a dynamic image, has LoadDynamic check
 * the header, the table and the place of each allocated block. Read and Write split a request at
 * block borders and rely on those checks. Writing to an unallocated block appends it to the file,
 * which moves footerOffset_ and updates bat_.
 */
#include "disk/vhd_image.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "disk/bytes.h"
#include "disk/file_io.h"

namespace veldor {
namespace {

constexpr char kFooterCookie[] = "conectix";
constexpr char kHeaderCookie[] = "cxsparse";
// The arrays also hold a closing zero that is not compared, so sizeof would be one too many.
constexpr size_t kCookieSize = 8;
constexpr uint32_t kHeaderVersion = 0x00010000;
constexpr uint64_t kSector = 512;

uint64_t RoundUpToSector(uint64_t bytes) {
  // 1 to 512 give 512, 513 gives 1024, and 0 stays 0.
  return (bytes + kSector - 1) / kSector * kSector;
}

bool BitSet(const uint8_t* bitmap, uint32_t sector) {
  // The highest bit of a byte belongs to its first sector: sector 10 is bit 20h of byte 1.
  return (bitmap[sector / 8] & (0x80u >> (sector % 8))) != 0;
}

void SetBit(uint8_t* bitmap, uint32_t sector) {
  bitmap[sector / 8] = static_cast<uint8_t>(bitmap[sector / 8] | (0x80u >> (sector % 8)));
}

}  // namespace

bool HasVhdFooterCookie(std::span<const uint8_t> bytes) {
  return bytes.size() >= kCookieSize && std::memcmp(bytes.data(), kFooterCookie, kCookieSize) == 0;
}

uint32_t VhdChecksum(std::span<const uint8_t> bytes, size_t checksumOffset) {
  uint32_t sum = 0;
  // The four bytes of the stored checksum are left out, as it cannot cover itself.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (i < checksumOffset || i >= checksumOffset + 4) sum += bytes[i];
  return ~sum;
}

std::optional<TVhdFooter> ParseVhdFooter(std::span<const uint8_t> f, TVhdError& error) {
  if (f.size() < kVhdFooterSize || !HasVhdFooterCookie(f)) {
    error = {TVhdFault::FooterMissing};
    return std::nullopt;
  }
  // The caller's span may be longer, but the checksum covers the footer alone.
  f = f.first(kVhdFooterSize);
  if (GetBe32(f.data() + kVhdFooterChecksum) != VhdChecksum(f, kVhdFooterChecksum)) {
    error = {TVhdFault::FooterChecksum};
    return std::nullopt;
  }
  TVhdFooter footer;
  footer.DataOffset = GetBe64(f.data() + kVhdFooterDataOffset);
  footer.CurrentSize = GetBe64(f.data() + kVhdFooterCurrentSize);
  footer.Cylinders =
      static_cast<uint16_t>((f[kVhdFooterGeometry] << 8) | f[kVhdFooterGeometry + 1]);
  footer.Heads = f[kVhdFooterGeometry + 2];
  footer.SectorsPerTrack = f[kVhdFooterGeometry + 3];
  footer.DiskType = GetBe32(f.data() + kVhdFooterDiskType);
  return footer;
}

std::unique_ptr<TVhdImage> TVhdImage::Open(int fd, uint64_t fileSize, TVhdError& error) {
  // The length is tested first because fileSize - kVhdFooterSize would wrap for a shorter file.
  if (fileSize < kVhdFooterSize || fileSize % kSector != 0) {
    error = {TVhdFault::NotWholeSectors};
    return nullptr;
  }
  std::array<uint8_t, kVhdFooterSize> bytes{};
  if (!ReadFully(fd, bytes.data(), bytes.size(), fileSize - kVhdFooterSize)) {
    error = {TVhdFault::CannotReadFooter};
    return nullptr;
  }
  const std::optional<TVhdFooter> footer = ParseVhdFooter(bytes, error);
  if (!footer) return nullptr;
  // A differencing image holds only the changes against a parent image, so the disk cannot be read
  // from this file alone.
  if (footer->DiskType == kVhdDifferencing) {
    error = {TVhdFault::Differencing};
    return nullptr;
  }
  if (footer->DiskType != kVhdFixed && footer->DiskType != kVhdDynamic) {
    error = {TVhdFault::UnknownDiskType, footer->DiskType};
    return nullptr;
  }
  if (footer->CurrentSize == 0 || footer->CurrentSize % kSector != 0) {
    error = {TVhdFault::SizeNotWholeSectors, footer->CurrentSize};
    return nullptr;
  }
  std::unique_ptr<TVhdImage> image(new TVhdImage(fd, fileSize, *footer, bytes));
  if (footer->DiskType == kVhdFixed) {
    // Subtracting from the file size, which is known to be large enough, cannot wrap, whereas
    // adding the footer to a huge CurrentSize could.
    if (footer->CurrentSize > fileSize - kVhdFooterSize) {
      error = {TVhdFault::FixedCutOff};
      return nullptr;
    }
    // On this path error keeps whatever the caller had in it, so success shows in the returned
    // pointer.
    return image;
  }
  error = image->LoadDynamic();
  if (error.Fault != TVhdFault::None) return nullptr;
  return image;
}

// The raw footer is kept because AllocateBlock writes these same bytes again behind each new
// block.
TVhdImage::TVhdImage(int fd, uint64_t fileSize, const TVhdFooter& footer,
                     std::span<const uint8_t> footerBytes)
    : fd_(fd),
      footer_(footer),
      footerBytes_(footerBytes.begin(), footerBytes.end()),
      footerOffset_(fileSize - kVhdFooterSize) {}

TGeometryCounts TVhdImage::FooterGeometry() const {
  return {footer_.Cylinders, footer_.Heads, footer_.SectorsPerTrack};
}

// Reads and checks the header and the block allocation table; no fault on success, else why the
// image is not taken.
TVhdError TVhdImage::LoadDynamic() {
  const uint64_t headerOffset = footer_.DataOffset;
  // headerOffset is compared with footerOffset_ before the subtraction, which would otherwise
  // wrap. The table offset is tested in the same order below.
  if (headerOffset % kSector != 0 || headerOffset < kVhdFooterSize ||
      headerOffset > footerOffset_ || footerOffset_ - headerOffset < kVhdHeaderSize)
    return {TVhdFault::HeaderOutside};
  std::array<uint8_t, kVhdHeaderSize> h{};
  if (!ReadFully(fd_, h.data(), h.size(), headerOffset)) return {TVhdFault::CannotReadHeader};
  if (std::memcmp(h.data(), kHeaderCookie, kCookieSize) != 0) return {TVhdFault::HeaderMissing};
  if (GetBe32(h.data() + kVhdHeaderChecksum) != VhdChecksum(h, kVhdHeaderChecksum))
    return {TVhdFault::HeaderChecksum};
  if (GetBe32(h.data() + kVhdHeaderVersion) != kHeaderVersion) return {TVhdFault::HeaderVersion};
  tableOffset_ = GetBe64(h.data() + kVhdHeaderTableOffset);
  const uint32_t entries = GetBe32(h.data() + kVhdHeaderMaxTableEntries);
  blockSize_ = GetBe32(h.data() + kVhdHeaderBlockSize);
  // n & (n - 1) clears the lowest set bit and so leaves zero for a power of two. Together with the
  // lower bound this makes a block at least one whole sector, so no division by sectorsPerBlock_
  // is by zero.
  if (blockSize_ < kSector || (blockSize_ & (blockSize_ - 1)) != 0)
    return {TVhdFault::BlockSizeNotPowerOfTwo, blockSize_};
  sectorsPerBlock_ = static_cast<uint32_t>(blockSize_ / kSector);
  // One bit per sector, padded to whole sectors: a block of 2 MiB has 4096 sectors and a bitmap of
  // 512 bytes, and a block of a single sector still takes 512.
  bitmapBytes_ = static_cast<uint32_t>(RoundUpToSector((sectorsPerBlock_ + 7) / 8));
  // Because of this test, a sector inside CurrentSize has an entry in bat_, and Read and Write
  // index it without looking. A disk of 1 GiB in blocks of 2 MiB needs 512 entries.
  if (uint64_t{entries} * blockSize_ < footer_.CurrentSize) return {TVhdFault::TableTooSmall};
  const uint64_t tableBytes = uint64_t{entries} * 4;
  if (tableOffset_ % kSector != 0 || tableOffset_ < kVhdFooterSize ||
      tableOffset_ > footerOffset_ || footerOffset_ - tableOffset_ < tableBytes)
    return {TVhdFault::TableOutside};
  // The table is known to fit the file by now, so a huge entry count cannot ask for more memory
  // than the file is long.
  std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
  if (!ReadFully(fd_, table.data(), table.size(), tableOffset_))
    return {TVhdFault::CannotReadTable};
  bat_.resize(entries);
  for (size_t i = 0; i < entries; ++i) bat_[i] = GetBe32(table.data() + i * 4);

  // Every allocated block lies wholly before the footer and apart from the other structures and
  // blocks, so a write into one block can never reach another.
  std::vector<std::pair<uint64_t, uint64_t>> ranges = {
      {0, kVhdFooterSize},
      {headerOffset, headerOffset + kVhdHeaderSize},
      {tableOffset_, tableOffset_ + RoundUpToSector(tableBytes)}};
  // A block takes up its bitmap and, right behind it, its data.
  const uint64_t blockBytes = uint64_t{bitmapBytes_} + blockSize_;
  for (size_t i = 0; i < entries; ++i) {
    if (bat_[i] == kVhdUnallocated) continue;
    const uint64_t start = BlockOffset(i);
    if (start > footerOffset_ || footerOffset_ - start < blockBytes)
      return {TVhdFault::BlockOutside, i};
    ranges.emplace_back(start, start + blockBytes);
  }
  std::sort(ranges.begin(), ranges.end());
  // Once the ranges are sorted by start, any overlap shows between two neighbours. A range may
  // begin exactly where the one before it ends, but two entries pointing at the same block are
  // refused.
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) return {TVhdFault::Overlap};
  return {};
}

bool TVhdImage::Read(uint64_t lba, size_t count, uint8_t* data) {
  if (!Dynamic()) return ReadFully(fd_, data, count * kSector, lba * kSector);
  while (count > 0) {
    const size_t block = static_cast<size_t>(lba / sectorsPerBlock_);
    const uint32_t first = static_cast<uint32_t>(lba % sectorsPerBlock_);
    // A run stops at the end of its block: with 4096 sectors per block, 8 sectors from 4092 become
    // 4 in block 0 and 4 in block 1.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, sectorsPerBlock_ - first));
    if (!ReadInBlock(block, first, n, data)) return false;
    lba += n;
    count -= n;
    data += size_t{n} * kSector;
  }
  return true;
}

bool TVhdImage::ReadInBlock(size_t block, uint32_t first, uint32_t count, uint8_t* data) {
  const size_t bytes = size_t{count} * kSector;
  if (bat_[block] == kVhdUnallocated) {
    std::memset(data, 0, bytes);
    return true;
  }
  std::vector<uint8_t> bitmap(bitmapBytes_);
  if (!ReadFully(fd_, bitmap.data(), bitmap.size(), BlockOffset(block))) return false;
  // The whole run is read at once, and sectors without a bit are blanked afterwards.
  if (!ReadFully(fd_, data, bytes, BlockOffset(block) + bitmapBytes_ + uint64_t{first} * kSector))
    return false;
  // A clear bit means the sector was never written; its bytes in the block mean nothing.
  for (uint32_t i = 0; i < count; ++i)
    if (!BitSet(bitmap.data(), first + i)) std::memset(data + size_t{i} * kSector, 0, kSector);
  return true;
}

bool TVhdImage::Write(uint64_t lba, size_t count, const uint8_t* data) {
  if (!Dynamic()) {
    return WriteFully(fd_, data, count * kSector, lba * kSector) && fdatasync(fd_) == 0;
  }
  while (count > 0) {
    const size_t block = static_cast<size_t>(lba / sectorsPerBlock_);
    const uint32_t first = static_cast<uint32_t>(lba % sectorsPerBlock_);
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, sectorsPerBlock_ - first));
    const bool ok = bat_[block] == kVhdUnallocated ? AllocateBlock(block, first, n, data)
                                                   : WriteInBlock(block, first, n, data);
    // Pieces written before the failure stay in the file.
    if (!ok) return false;
    lba += n;
    count -= n;
    data += size_t{n} * kSector;
  }
  // WriteInBlock and AllocateBlock leave their last write, the bitmap or the table entry,
  // unflushed. This flush covers it, so true means that everything has been synced.
  return fdatasync(fd_) == 0;
}

// The data first, then the bitmap bits that make it visible.
bool TVhdImage::WriteInBlock(size_t block, uint32_t first, uint32_t count, const uint8_t* data) {
  const uint64_t start = BlockOffset(block);
  if (!WriteFully(fd_, data, size_t{count} * kSector,
                  start + bitmapBytes_ + uint64_t{first} * kSector))
    return false;
  std::vector<uint8_t> bitmap(bitmapBytes_);
  if (!ReadFully(fd_, bitmap.data(), bitmap.size(), start)) return false;
  bool changed = false;
  for (uint32_t i = first; i < first + count; ++i) {
    if (BitSet(bitmap.data(), i)) continue;
    SetBit(bitmap.data(), i);
    changed = true;
  }
  // The sectors were visible before, so the bitmap stays as it is and the flush at the end of
  // Write is enough for the data.
  if (!changed) return true;
  // Without the flush in between, the bits could reach the medium before the data, and a power
  // loss would then expose stale bytes.
  return fdatasync(fd_) == 0 && WriteFully(fd_, bitmap.data(), bitmap.size(), start);
}

// The new block goes where the footer is now. In this order every step leaves a valid image:
// the footer is written behind the new block first (the old footer, now in the middle, is
// harmless), then the block's bitmap and the written sectors, and only once those are on the
// medium does the table entry point at the block. A failure before the table write leaves
// unused space and nothing else. The rest of the block is the gap that extending the file
// leaves, which reads as zeros; only the old footer lay there, and the bitmap covers it.
bool TVhdImage::AllocateBlock(size_t block, uint32_t first, uint32_t count, const uint8_t* data) {
  const uint64_t start = footerOffset_;
  // The limit itself is refused too, since that value marks an unallocated block.
  if (start / kSector >= kVhdUnallocated) return false;  // beyond what a table entry can hold
  const uint64_t newFooter = start + bitmapBytes_ + blockSize_;
  std::vector<uint8_t> bitmap(bitmapBytes_, 0);
  for (uint32_t i = first; i < first + count; ++i) SetBit(bitmap.data(), i);
  if (!WriteFully(fd_, footerBytes_.data(), footerBytes_.size(), newFooter)) return false;
  // Set before the remaining steps, so that even if one of them fails the member names the last
  // footer in the file and the next allocation starts from there.
  footerOffset_ = newFooter;
  if (!WriteFully(fd_, bitmap.data(), bitmap.size(), start) ||
      !WriteFully(fd_, data, size_t{count} * kSector,
                  start + bitmapBytes_ + uint64_t{first} * kSector) ||
      fdatasync(fd_) != 0)
    return false;
  std::array<uint8_t, 4> entry{};
  // The division loses nothing: Open accepts whole sectors only, and each new block adds whole
  // sectors.
  const uint32_t sector = static_cast<uint32_t>(start / kSector);
  PutBe32(entry.data(), sector);
  // Entries are four bytes each, so block 3 is found 12 bytes into the table.
  if (!WriteFully(fd_, entry.data(), entry.size(), tableOffset_ + uint64_t{block} * 4))
    return false;
  // Memory follows the file: if the entry could not be written, the block still counts as
  // unallocated and a later write allocates it anew.
  bat_[block] = sector;
  return true;
}

}  // namespace veldor

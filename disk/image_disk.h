// TSectorDisk on a raw disk image file or a block device: sector n of the BIOS address lies at
// byte n * 512. Transfers that reach past the end of the image fail with 04h and move nothing;
// writes to an image opened read-only fail with 03h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "disk/sector_disk.h"

namespace veldor {

class ImageDisk final : public TSectorDisk {
 public:
  // Opens path read-write, or read-only when writing is not permitted. The geometry is the
  // given one, else guessed from the image. On failure returns nullptr and a one-line reason.
  // ReadOnly never opens for writing at all.
  enum class TAccess { ReadWriteIfPermitted, ReadOnly };
  static std::unique_ptr<ImageDisk> Open(const std::string& path,
                                         const std::optional<TGeometryCounts>& geometry,
                                         std::string& error,
                                         TAccess access = TAccess::ReadWriteIfPermitted);
  ~ImageDisk() override;
  ImageDisk(const ImageDisk&) = delete;
  ImageDisk& operator=(const ImageDisk&) = delete;

  TDriveParameters GetDriveParameters(uint8_t drive) override;
  uint8_t ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                      uint8_t count, std::span<uint8_t> buffer) override;
  uint8_t WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                       uint8_t count, std::span<const uint8_t> buffer) override;

  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  bool IsBlockDevice() const { return blockDevice_; }
  uint64_t SizeInSectors() const { return sizeBytes_ / kSectorSize; }
  const TDriveGeometry& Geometry() const { return geometry_; }

  // After track 0 of a block device was written, the kernel still holds the old partition
  // table. Asks it to reread; returns an empty string on success or for a plain file, else
  // the reason (for instance a partition of the device is mounted).
  std::string RefreshKernelTable();

 private:
  ImageDisk(int fd, std::string path, bool readOnly, bool blockDevice, uint64_t sizeBytes);
  // Byte offset of a transfer, or nothing when the address or length is outside the image.
  std::optional<uint64_t> Locate(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                 uint8_t sectorByte, uint8_t count, size_t bufferSize,
                                 uint8_t& status) const;

  int fd_;
  std::string path_;
  bool readOnly_;
  bool blockDevice_;
  uint64_t sizeBytes_;
  TDriveGeometry geometry_;
};

}  // namespace veldor

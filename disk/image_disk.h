// TSectorDisk on a disk image file or a block device: sector n of the BIOS address is sector n
// of the disk it holds, at byte n * 512 of a raw image (behind the header of an HDI image) or
// wherever a VHD image keeps it. Other
// container formats are refused when opening. Transfers that reach past the end of the disk fail
// with 04h and move nothing; writes to an image opened read-only fail with 03h. Before each
// write the disk's name must still lead to the file that was opened (an image moved away or
// replaced under its name would take the writes unseen): else the write fails with
// kStatusDiskReplaced and moves nothing. The open disk is announced in disk/open_files.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "disk/disk_lock.h"
#include "disk/disk_open_error.h"
#include "disk/geometry_guess.h"
#include "disk/open_files.h"
#include "disk/sector_disk.h"
#include "disk/vhd_image.h"

namespace veldor {

class ImageDisk final : public TSectorDisk {
 public:
  // Opens path read-write, or read-only when writing is not permitted or the block device is
  // write-protected. The geometry is the given one, else the one a VHD footer or HDI header
  // records, else guessed from the image. On failure returns nullptr and says why in error.
  // ReadOnly never opens for writing at all.
  enum class TAccess { ReadWriteIfPermitted, ReadOnly };
  // Before anything is read the disk is locked as `lock` asks (disk/disk_lock.h); a disk that
  // another program holds is refused.
  static std::unique_ptr<ImageDisk> Open(const std::string& path,
                                         const std::optional<TGeometryCounts>& geometry,
                                         TDiskOpenError& error,
                                         TAccess access = TAccess::ReadWriteIfPermitted,
                                         const TLockRequest& lock = {});
  ~ImageDisk() override;
  ImageDisk(const ImageDisk&) = delete;
  ImageDisk& operator=(const ImageDisk&) = delete;

  TDriveParameters GetDriveParameters(uint8_t drive) override;
  // The disk's own size (SizeInSectors) for drive 80h.
  std::optional<uint64_t> ExtendedSectorCount(uint8_t drive) override;
  uint8_t ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                      uint8_t count, std::span<uint8_t> buffer) override;
  uint8_t WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                       uint8_t count, std::span<const uint8_t> buffer) override;

  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  bool IsBlockDevice() const { return blockDevice_; }
  // The disk's own size: a VHD or HDI image's disk size, not its file size.
  uint64_t SizeInSectors() const { return sizeBytes_ / kSectorSize; }
  const TDriveGeometry& Geometry() const { return geometry_; }
  bool IsVhd() const { return vhd_ != nullptr; }
  // Set when the geometry the image records had to be cut down to the disk's size.
  const std::optional<TGeometryCut>& GeometryCut() const { return geometryCut_; }
  // Whether the geometry was given, or guessed from the entries or from the size.
  TGeometrySource GeometrySource() const { return geometrySource_; }

  // After track 0 of a block device was written, the kernel still holds the old partition
  // table. Asks it to reread; returns 0 on success or for a plain file, else the errno of the
  // refusal (EBUSY: a partition of the device is in use).
  int RefreshKernelTable();

 private:
  ImageDisk(int fd, std::string path, bool readOnly, const TFileIdentity& identity,
            uint64_t sizeBytes);
  // The disk's name still leads to the file that was opened.
  bool NameLeadsHere() const;
  // Byte offset of a transfer, or nothing when the address or length is outside the image.
  std::optional<uint64_t> Locate(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                 uint8_t sectorByte, uint8_t count, size_t bufferSize,
                                 uint8_t& status) const;
  // Whole sectors of the disk, from the raw file or through the VHD image.
  bool ReadData(uint64_t sector, size_t count, uint8_t* data);

  int fd_;
  std::string path_;
  bool readOnly_;
  TFileIdentity identity_;
  bool blockDevice_;
  uint64_t sizeBytes_;
  TDriveGeometry geometry_;
  uint64_t dataOffset_ = 0;  // where sector 0 lies in a raw file: after an HDI header
  std::unique_ptr<TVhdImage> vhd_;
  std::optional<TGeometryCut> geometryCut_;
  TGeometrySource geometrySource_ = TGeometrySource::Given;
};

}  // namespace veldor

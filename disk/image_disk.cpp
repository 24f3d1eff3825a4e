#include "disk/image_disk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "disk/container_format.h"
#include "disk/file_io.h"
#include "disk/geometry_guess.h"

namespace veldor {
namespace {

// A failed system call: the problem and the errno it left.
TDiskOpenError SystemError(TDiskProblem problem) {
  TDiskOpenError e;
  e.Problem = problem;
  e.Errno = errno;
  return e;
}

TDiskOpenError Refusal(TDiskProblem problem) {
  TDiskOpenError e;
  e.Problem = problem;
  return e;
}

}  // namespace

std::unique_ptr<ImageDisk> ImageDisk::Open(const std::string& path,
                                           const std::optional<TGeometryCounts>& geometry,
                                           TDiskOpenError& error, TAccess access,
                                           const TLockRequest& lock) {
  bool readOnly = access == TAccess::ReadOnly;
  // Without waiting: a FIFO or a device under the name must not hold the open up; what it is
  // is looked at before anything is read, and transfers then wait as usual.
  int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && !readOnly && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    readOnly = true;
  }
  if (fd < 0) {
    error = SystemError(TDiskProblem::CannotOpen);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = SystemError(TDiskProblem::CannotExamine);
    ::close(fd);
    return nullptr;
  }
  uint64_t size = 0;
  if (S_ISBLK(st.st_mode)) {
    if (ioctl(fd, BLKGETSIZE64, &size) != 0) {
      error = SystemError(TDiskProblem::CannotReadSize);
      ::close(fd);
      return nullptr;
    }
    // A write-protected device opens for writing all the same; its writes would only fail.
    int writeProtected = 0;
    if (!readOnly && ioctl(fd, BLKROGET, &writeProtected) == 0 && writeProtected != 0)
      readOnly = true;
  } else if (S_ISREG(st.st_mode)) {
    size = static_cast<uint64_t>(st.st_size);
  } else {
    error = Refusal(TDiskProblem::NotADiskFile);
    ::close(fd);
    return nullptr;
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = SystemError(TDiskProblem::CannotUse);
    ::close(fd);
    return nullptr;
  }
  if (size == 0) {
    error = Refusal(TDiskProblem::Empty);
    ::close(fd);
    return nullptr;
  }
  // Another program's disk is not even read.
  TDiskHolder holder;
  const TLockResult locked = LockDisk(fd, !readOnly, lock, holder);
  if (locked != TLockResult::Locked) {
    if (locked == TLockResult::InUse) {
      if (lock.Holder) *lock.Holder = holder;
      error = Refusal(TDiskProblem::InUse);
      error.Holder = holder;
    } else {
      error = SystemError(TDiskProblem::CannotLock);
    }
    ::close(fd);
    return nullptr;
  }
  // The container decides how the bytes map to sectors; refused ones are never read further.
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, kContainerProbeSize)));
  std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(size, kSectorSize)));
  if (!ReadFully(fd, head.data(), head.size(), 0) ||
      !ReadFully(fd, tail.data(), tail.size(), size - tail.size())) {
    error = SystemError(TDiskProblem::CannotRead);
    ::close(fd);
    return nullptr;
  }
  const TContainerCheck container = DetectContainer(head, tail, size);
  if (container.Kind == TContainerKind::Refused) {
    error = Refusal(TDiskProblem::ContainerRefused);
    error.Container = container.Refused;
    ::close(fd);
    return nullptr;
  }
  const bool hdi = container.Kind == TContainerKind::Hdi;
  if (!hdi && size % kSectorSize != 0) {
    error = Refusal(TDiskProblem::SizeNotWholeSectors);
    error.Size = size;
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<TVhdImage> vhd;
  if (container.Kind == TContainerKind::Vhd) {
    TVhdError vhdError;
    vhd = TVhdImage::Open(fd, size, vhdError);
    if (!vhd) {
      error = Refusal(TDiskProblem::VhdUnusable);
      error.Vhd = vhdError;
      ::close(fd);
      return nullptr;
    }
  }
  const uint64_t diskBytes = vhd ? vhd->Sectors() * kSectorSize : hdi ? container.DataBytes : size;
  std::unique_ptr<ImageDisk> disk(new ImageDisk(fd, path, readOnly, IdentityOf(st), diskBytes));
  if (hdi) disk->dataOffset_ = container.DataOffset;
  disk->vhd_ = std::move(vhd);

  std::optional<TGeometryCounts> counts = geometry;
  if (!counts && (disk->vhd_ || hdi)) {
    counts = FitRecordedGeometry(disk->vhd_ ? disk->vhd_->FooterGeometry() : container.Recorded,
                                 disk->SizeInSectors(), disk->geometryCut_);
    disk->geometrySource_ = hdi ? TGeometrySource::Header : TGeometrySource::Footer;
  }
  if (!counts) {
    std::array<uint8_t, kSectorSize> sector1{};
    if (!disk->ReadData(0, 1, sector1.data())) {
      error = SystemError(TDiskProblem::CannotReadSectorOne);
      return nullptr;
    }
    const TGeometryGuess guess = GuessGeometryAndSource(disk->SizeInSectors(), sector1);
    counts = guess.Counts;
    disk->geometrySource_ = guess.Source;
  }
  if (const TGeometryFault fault = CheckGeometry(*counts); fault != TGeometryFault::None) {
    error = Refusal(TDiskProblem::UnusableGeometry);
    error.GeometryFault = fault;
    error.Geometry = *counts;
    error.GeometryGiven = geometry.has_value();
    return nullptr;
  }
  disk->geometry_ = GeometryFromCounts(*counts);
  return disk;
}

ImageDisk::ImageDisk(int fd, std::string path, bool readOnly, const TFileIdentity& identity,
                     uint64_t sizeBytes)
    : fd_(fd),
      path_(std::move(path)),
      readOnly_(readOnly),
      identity_(identity),
      blockDevice_(identity.BlockDevice),
      sizeBytes_(sizeBytes) {
  HoldOpenFile(identity_, path_);
}

ImageDisk::~ImageDisk() {
  ReleaseOpenFile(identity_);
  ::close(fd_);
}

bool ImageDisk::NameLeadsHere() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && IsSameFile(IdentityOf(st), identity_);
}

TDriveParameters ImageDisk::GetDriveParameters(uint8_t drive) {
  TDriveParameters p;
  if (drive != kFirstHardDisk) {
    p.Status = kStatusBadCommand;
    return p;
  }
  p.CH = static_cast<uint8_t>(geometry_.MaxCylinder & 0xFF);
  p.CL = static_cast<uint8_t>((geometry_.SectorsPerTrack & 0x3F) |
                              ((geometry_.MaxCylinder >> 2) & 0xC0));
  p.DH = geometry_.MaxHead;
  return p;
}

std::optional<uint64_t> ImageDisk::ExtendedSectorCount(uint8_t drive) {
  if (drive != kFirstHardDisk) return std::nullopt;
  return SizeInSectors();
}

std::optional<uint64_t> ImageDisk::Locate(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                          uint8_t sectorByte, uint8_t count, size_t bufferSize,
                                          uint8_t& status) const {
  status = kStatusBadCommand;
  if (drive != kFirstHardDisk || count == 0 || bufferSize < size_t{count} * kSectorSize)
    return std::nullopt;
  status = kStatusSectorNotFound;
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  if (cs.Sector == 0 || cs.Sector > geometry_.SectorsPerTrack || head > geometry_.MaxHead ||
      cs.Cylinder > geometry_.MaxCylinder)
    return std::nullopt;
  const uint64_t first =
      static_cast<uint64_t>(AbsoluteSector(geometry_, cs.Cylinder, head, cs.Sector));
  const uint64_t offset = first * kSectorSize;
  if (offset + uint64_t{count} * kSectorSize > sizeBytes_) return std::nullopt;
  status = kStatusOk;
  return offset;
}

uint8_t ImageDisk::ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                               uint8_t sectorByte, uint8_t count, std::span<uint8_t> buffer) {
  uint8_t status = kStatusOk;
  const auto offset = Locate(drive, head, cylinderByte, sectorByte, count, buffer.size(), status);
  if (!offset) return status;
  // Read aside first so that a partial read never reaches the caller's buffer.
  std::vector<uint8_t> data(size_t{count} * kSectorSize);
  if (!ReadData(*offset / kSectorSize, count, data.data())) return kStatusControllerFailure;
  std::memcpy(buffer.data(), data.data(), data.size());
  return kStatusOk;
}

uint8_t ImageDisk::WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                uint8_t sectorByte, uint8_t count,
                                std::span<const uint8_t> buffer) {
  uint8_t status = kStatusOk;
  const auto offset = Locate(drive, head, cylinderByte, sectorByte, count, buffer.size(), status);
  if (!offset) return status;
  if (readOnly_) return kStatusWriteProtected;
  if (!NameLeadsHere()) return kStatusDiskReplaced;
  if (vhd_)
    return vhd_->Write(*offset / kSectorSize, count, buffer.data()) ? kStatusOk
                                                                    : kStatusControllerFailure;
  if (!WriteFully(fd_, buffer.data(), size_t{count} * kSectorSize, dataOffset_ + *offset))
    return kStatusControllerFailure;
  // The write only counts once it is on the medium.
  if (fdatasync(fd_) != 0) return kStatusControllerFailure;
  return kStatusOk;
}

bool ImageDisk::ReadData(uint64_t sector, size_t count, uint8_t* data) {
  if (vhd_) return vhd_->Read(sector, count, data);
  return ReadFully(fd_, data, count * kSectorSize, dataOffset_ + sector * kSectorSize);
}

int ImageDisk::RefreshKernelTable() {
  if (!blockDevice_) return 0;
  if (ioctl(fd_, BLKRRPART) == 0) return 0;
  const int err = errno;
  if (err == EINVAL) return 0;  // a device without partitions, such as a partition itself
  return err;
}

}  // namespace veldor

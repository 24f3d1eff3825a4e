#include "tests/support/fault_disk.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace veldor::testing {

TFaultDisk::TFaultDisk(const TDriveGeometry& g, uint64_t sectors)
    : geometry_(g), data_(sectors * kSectorSize, 0) {}

TDriveParameters TFaultDisk::GetDriveParameters(uint8_t drive) {
  TDriveParameters p;
  if (drive != kFirstHardDisk) p.Status = kStatusBadCommand;
  p.CH = static_cast<uint8_t>(geometry_.MaxCylinder & 0xFF);
  p.CL = static_cast<uint8_t>((geometry_.SectorsPerTrack & 0x3F) |
                              ((geometry_.MaxCylinder >> 2) & 0xC0));
  p.DH = geometry_.MaxHead;
  return p;
}

namespace {

// Byte offset of a transfer inside data, or -1 when it does not fit.
int64_t Offset(const TDriveGeometry& g, size_t dataSize, uint8_t head, uint8_t cylinderByte,
               uint8_t sectorByte, uint8_t count) {
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  if (count == 0 || cs.Sector == 0 || cs.Sector > g.SectorsPerTrack || head > g.MaxHead) return -1;
  const int64_t first = AbsoluteSector(g, cs.Cylinder, head, cs.Sector);
  const int64_t offset = first * int64_t{kSectorSize};
  if (offset + int64_t{count} * int64_t{kSectorSize} > static_cast<int64_t>(dataSize)) return -1;
  return offset;
}

}  // namespace

uint8_t TFaultDisk::ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                uint8_t sectorByte, uint8_t count, std::span<uint8_t> buffer) {
  const TAttempt a{TOp::Read, drive, head, cylinderByte, sectorByte, count};
  Begin(a);
  const int number = CountAttempts(TOp::Read);
  const size_t bytes = std::min(buffer.size(), size_t{count} * kSectorSize);
  if (const uint8_t s = rule_ ? rule_(a, number) : 0; s != 0) {
    if (garbageSet_) std::fill_n(buffer.begin(), bytes, garbage_);
    return attempts_.back().Status = s;
  }
  const int64_t offset = Offset(geometry_, data_.size(), head, cylinderByte, sectorByte, count);
  if (offset < 0 || buffer.size() < size_t{count} * kSectorSize)
    return attempts_.back().Status = kStatusSectorNotFound;
  std::memcpy(buffer.data(), data_.data() + offset, bytes);
  return kStatusOk;
}

uint8_t TFaultDisk::WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                                 uint8_t sectorByte, uint8_t count,
                                 std::span<const uint8_t> buffer) {
  const TAttempt a{TOp::Write, drive, head, cylinderByte, sectorByte, count};
  Begin(a);
  const int number = CountAttempts(TOp::Write);
  if (const uint8_t s = rule_ ? rule_(a, number) : 0; s != 0) return attempts_.back().Status = s;
  const int64_t offset = Offset(geometry_, data_.size(), head, cylinderByte, sectorByte, count);
  if (offset < 0 || buffer.size() < size_t{count} * kSectorSize)
    return attempts_.back().Status = kStatusSectorNotFound;
  size_t sectors = count;
  if (crashBudget_ >= 0) {
    sectors = std::min(sectors, static_cast<size_t>(crashBudget_));
    crashBudget_ -= static_cast<int>(sectors);
  }
  std::memcpy(data_.data() + offset, buffer.data(), sectors * kSectorSize);
  sectorsWritten_ += static_cast<int>(sectors);
  if (sectors < count) return attempts_.back().Status = kStatusControllerFailure;
  return kStatusOk;
}

void TFaultDisk::FailTrackZero(TOp op, uint8_t sectorByte, uint8_t status, int times) {
  auto failed = std::make_shared<int>(0);
  rule_ = [=](const TAttempt& a, int) -> uint8_t {
    if (a.Op != op || a.Head != 0 || a.CylinderByte != 0 || a.SectorByte != sectorByte) return 0;
    if (times != 0 && *failed >= times) return 0;
    ++*failed;
    return status;
  };
}

bool TFaultDisk::NextAttemptStartsTransfer(const TAttempt& a) const {
  if (attempts_.empty()) return true;
  const TAttempt& p = attempts_.back();
  return p.Status == kStatusOk || attemptInTransfer_ >= kTransferAttempts || p.Op != a.Op ||
         p.Drive != a.Drive || p.Head != a.Head || p.CylinderByte != a.CylinderByte ||
         p.SectorByte != a.SectorByte || p.Count != a.Count;
}

void TFaultDisk::Begin(const TAttempt& a) {
  if (NextAttemptStartsTransfer(a)) {
    ++transfer_;
    attemptInTransfer_ = 0;
  }
  ++attemptInTransfer_;
  attempts_.push_back(a);
  attempts_.back().Transfer = transfer_;
}

void TFaultDisk::FailTransfer(int index, int failingAttempts, uint8_t status) {
  rule_ = [this, index, failingAttempts, status](const TAttempt&, int) -> uint8_t {
    return transfer_ == index && attemptInTransfer_ <= failingAttempts ? status : 0;
  };
}

std::vector<TFaultDisk::TTransfer> TFaultDisk::Transfers() const {
  std::vector<TTransfer> transfers;
  for (const TAttempt& a : attempts_) {
    if (transfers.size() <= static_cast<size_t>(a.Transfer - attempts_.front().Transfer)) {
      const TCylinderSector cs = UnpackCylinder(a.CylinderByte, a.SectorByte);
      transfers.push_back(
          {a.Op, a.Head, a.CylinderByte, a.SectorByte, a.Count, 0, a.Status,
           static_cast<uint64_t>(AbsoluteSector(geometry_, cs.Cylinder, a.Head, cs.Sector))});
    }
    ++transfers.back().Attempts;
    transfers.back().Status = a.Status;
  }
  return transfers;
}

std::span<uint8_t> TFaultDisk::Sector(uint64_t absolute) {
  return {data_.data() + absolute * kSectorSize, kSectorSize};
}

int TFaultDisk::CountAttempts(TOp op) const {
  return static_cast<int>(std::count_if(attempts_.begin(), attempts_.end(),
                                        [op](const TAttempt& a) { return a.Op == op; }));
}

}  // namespace veldor::testing

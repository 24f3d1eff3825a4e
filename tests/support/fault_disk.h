// An in-memory disk for tests: a flat array of sectors under a geometry, which counts every
// attempt and fails reads or writes on demand, so that retry loops and error paths can be seen.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "disk/sector_disk.h"

namespace veldor::testing {

class TFaultDisk final : public TSectorDisk {
 public:
  enum class TOp { Read, Write };

  struct TAttempt {
    TOp Op;
    uint8_t Drive, Head, CylinderByte, SectorByte, Count;
  };

  // Decides the status of one attempt; 0 lets it through. Called before the transfer.
  using TFailRule = std::function<uint8_t(const TAttempt&, int attemptNumber)>;

  TFaultDisk(const TDriveGeometry& g, uint64_t sectors);

  TDriveParameters GetDriveParameters(uint8_t drive) override;
  uint8_t ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                      uint8_t count, std::span<uint8_t> buffer) override;
  uint8_t WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                       uint8_t count, std::span<const uint8_t> buffer) override;

  // Every attempt from now on goes through rule.
  void SetFailRule(TFailRule rule) { rule_ = std::move(rule); }
  // The first `times` attempts (0 = all) of op on the given sector byte of track 0 fail.
  void FailTrackZero(TOp op, uint8_t sectorByte, uint8_t status, int times = 0);
  // A failed read fills the buffer with this byte, as a BIOS may leave garbage behind.
  void SetGarbageOnFailedRead(uint8_t byte) {
    garbage_ = byte;
    garbageSet_ = true;
  }

  std::span<uint8_t> Sector(uint64_t absolute);  // 512 bytes of the disk
  std::vector<uint8_t>& Data() { return data_; }
  const std::vector<TAttempt>& Attempts() const { return attempts_; }
  int CountAttempts(TOp op) const;
  void ClearAttempts() { attempts_.clear(); }
  TDriveGeometry Geometry() const { return geometry_; }

 private:
  TDriveGeometry geometry_;
  std::vector<uint8_t> data_;
  std::vector<TAttempt> attempts_;
  TFailRule rule_;
  uint8_t garbage_ = 0;
  bool garbageSet_ = false;
};

}  // namespace veldor::testing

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
    uint8_t Status = 0;  // what the attempt returned
    int Transfer = 0;    // number of the transfer it belongs to, from 0
  };

  // One call of ReadSectors or WriteSectors as the attempts show it: consecutive attempts at
  // the same address until one succeeds or five have failed.
  struct TTransfer {
    TOp Op;
    uint8_t Head, CylinderByte, SectorByte, Count;
    int Attempts;
    uint8_t Status;          // of the last attempt
    uint64_t FirstAbsolute;  // absolute number of its first sector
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
  // Transfer number `index` (0-based, reads and writes counted together, in order) fails on
  // its first `failingAttempts` attempts (5 = the whole transfer fails) with `status`.
  void FailTransfer(int index, int failingAttempts, uint8_t status = 0x20);
  // Stops the disk as a killed program leaves it: from now on only the next `sectors` sectors
  // written reach the disk. A write of several sectors counts as that many, in ascending order,
  // so the stop may fall inside it, as when the kernel splits the write. Every write after
  // the stop changes nothing and fails. -1 (the start) lets every write through.
  void CrashAfterSectorWrites(int sectors) { crashBudget_ = sectors; }
  // Sectors written so far (each sector of a multi-sector write counted).
  int SectorsWritten() const { return sectorsWritten_; }

  // The attempts so far, grouped into transfers.
  std::vector<TTransfer> Transfers() const;

  // A failed read fills the buffer with this byte, as a BIOS may leave garbage behind.
  void SetGarbageOnFailedRead(uint8_t byte) {
    garbage_ = byte;
    garbageSet_ = true;
  }

  std::span<uint8_t> Sector(uint64_t absolute);  // 512 bytes of the disk
  std::vector<uint8_t>& Data() { return data_; }
  const std::vector<TAttempt>& Attempts() const { return attempts_; }
  int CountAttempts(TOp op) const;
  void ClearAttempts() {
    attempts_.clear();
    transfer_ = -1;
    attemptInTransfer_ = 0;
  }
  TDriveGeometry Geometry() const { return geometry_; }

 private:
  TDriveGeometry geometry_;
  std::vector<uint8_t> data_;
  std::vector<TAttempt> attempts_;
  TFailRule rule_;
  // Keeps the transfer count of FailTransfer as attempts arrive.
  bool NextAttemptStartsTransfer(const TAttempt& a) const;
  void Begin(const TAttempt& a);
  int transfer_ = -1;
  int attemptInTransfer_ = 0;
  int crashBudget_ = -1;
  int sectorsWritten_ = 0;
  uint8_t garbage_ = 0;
  bool garbageSet_ = false;
};

}  // namespace veldor::testing

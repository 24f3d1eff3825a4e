// A disk that refuses to write track 0 behind someone else's back; the programs put it under the
// writer of trackzero/track_zero_writer.h. It passes every transfer to
// the disk it wraps and remembers what sectors 1 to 5 held when this program last read or wrote
// them. Before each write that reaches those sectors it reads them again; when one of them no
// longer holds what it remembers (another program, or the boot manager at a boot in between,
// changed it), the write is refused with kStatusChangedOnDisk and nothing is written. A read
// of the changed sectors (Reload) makes their new contents the ones remembered.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "disk/sector_disk.h"

namespace veldor {

class TTrackZeroGuard final : public TSectorDisk {
 public:
  static constexpr int kGuardedSectors = 5;  // sectors 1 to 5 of track 0

  // The disk stays the caller's and must outlive the guard.
  explicit TTrackZeroGuard(TSectorDisk& disk) : disk_(disk) {}

  TDriveParameters GetDriveParameters(uint8_t drive) override;
  std::optional<uint64_t> ExtendedSectorCount(uint8_t drive) override {
    return disk_.ExtendedSectorCount(drive);
  }
  uint8_t ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                      uint8_t count, std::span<uint8_t> buffer) override;
  uint8_t WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                       uint8_t count, std::span<const uint8_t> buffer) override;

 private:
  // The part of a transfer that lies in sectors 1 to 5 of track 0, as sector numbers.
  struct TRange {
    int First = 0, Last = -1;
    bool Empty() const { return Last < First; }
  };
  static TRange Guarded(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                        uint8_t count);
  void Remember(TRange r, int transferFirst, std::span<const uint8_t> bytes);
  void Forget(TRange r);
  // Reads the known sectors again; kStatusOk when they all hold what is remembered.
  uint8_t Verify();

  TSectorDisk& disk_;
  std::array<uint8_t, kGuardedSectors * kSectorSize> contents_{};
  std::bitset<kGuardedSectors> known_;
};

}  // namespace veldor

// The disk as the BIOS disk services present it: the drive parameters and single transfer
// attempts addressed by cylinder/head/sector, each answering with a BIOS status byte. The retry
// loop lives above the backend, in ReadSectors and WriteSectors, so that a test backend can count
// attempts and inject faults.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "disk/geometry.h"
#include "generated/track_zero_layout.h"

namespace veldor {

inline constexpr uint8_t kFirstHardDisk = kHardDisk;  // from the track-0 layout
inline constexpr size_t kSectorSize = 512;

// BIOS disk status codes used by the backends.
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusBadCommand = 0x01;
inline constexpr uint8_t kStatusWriteProtected = 0x03;
inline constexpr uint8_t kStatusSectorNotFound = 0x04;
inline constexpr uint8_t kStatusControllerFailure = 0x20;
// Not a BIOS code: a write refused because the sectors no longer hold what this program last
// read or wrote there (another program changed them). Retrying cannot help.
inline constexpr uint8_t kStatusChangedOnDisk = 0xFE;
// Not a BIOS code either: a write refused because the disk's name no longer leads to the file
// that was opened (it was moved away, deleted or replaced). Retrying cannot help.
inline constexpr uint8_t kStatusDiskReplaced = 0xFD;

// Registers returned by INT 13h function 08h.
struct TDriveParameters {
  uint8_t Status = 0;  // AH
  uint8_t CH = 0;
  uint8_t CL = 0;
  uint8_t DH = 0;
};

class TSectorDisk {
 public:
  virtual ~TSectorDisk() = default;

  // INT 13h function 08h.
  virtual TDriveParameters GetDriveParameters(uint8_t drive) = 0;

  // The disk's size in sectors, as function 48h of the extended disk services reports it;
  // nothing for a BIOS without them, whose disk is what the CHS geometry addresses.
  virtual std::optional<uint64_t> ExtendedSectorCount(uint8_t /*drive*/) { return std::nullopt; }

  // One attempt of INT 13h function 02h / 03h. The buffer holds count * 512 bytes. A failed
  // read may leave anything in the buffer, as the BIOS does.
  virtual uint8_t ReadAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte, uint8_t sectorByte,
                              uint8_t count, std::span<uint8_t> buffer) = 0;
  virtual uint8_t WriteAttempt(uint8_t drive, uint8_t head, uint8_t cylinderByte,
                               uint8_t sectorByte, uint8_t count,
                               std::span<const uint8_t> buffer) = 0;
};

// Fills the geometry from function 08h: MaxHead = DH, SectorsPerTrack = CL & 3Fh,
// MaxCylinder = CH + (CL & C0h) * 4; TotalSectors from ExtendedSectorCount, else 0. The status is
// not examined, as the BIOS callers never did; callers that need a usable geometry check it with
// CheckGeometry.
TDriveGeometry ReadDriveGeometry(TSectorDisk& disk, uint8_t drive);

// Up to kTransferAttempts attempts; the result is the status of the last one (0 on success). A
// refusal (kStatusChangedOnDisk, kStatusDiskReplaced) ends the transfer at once.
uint8_t ReadSectors(TSectorDisk& disk, uint8_t drive, uint8_t head, uint8_t cylinderByte,
                    uint8_t sectorByte, uint8_t count, std::span<uint8_t> buffer);
uint8_t WriteSectors(TSectorDisk& disk, uint8_t drive, uint8_t head, uint8_t cylinderByte,
                     uint8_t sectorByte, uint8_t count, std::span<const uint8_t> buffer);

inline constexpr int kTransferAttempts = kAttempts;  // from the track-0 layout

}  // namespace veldor

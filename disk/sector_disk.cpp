/*
 * Turns the register values of a drive into a geometry and puts the retry loop around single
 * transfer attempts.
 */
#include "disk/sector_disk.h"

#include <cstdio>

namespace veldor {

TDriveGeometry ReadDriveGeometry(TSectorDisk& disk, uint8_t drive) {
  const TDriveParameters p = disk.GetDriveParameters(drive);
  TDriveGeometry g;
  g.MaxHead = p.DH;
  g.SectorsPerTrack = static_cast<uint8_t>(p.CL & 0x3F);
  // CL holds the sector number in its low six bits and the top two cylinder bits above them: CH =
  // FFh and CL = FFh give 63 sectors and cylinder 255 + 192 * 4 = 1023.
  g.MaxCylinder = static_cast<uint16_t>(p.CH + (p.CL & 0xC0) * 4);
  g.TotalSectors = disk.ExtendedSectorCount(drive).value_or(0);
  return g;
}

uint8_t ReadSectors(TSectorDisk& disk, uint8_t drive, uint8_t head, uint8_t cylinderByte,
                    uint8_t sectorByte, uint8_t count, std::span<uint8_t> buffer) {
  uint8_t status = kStatusOk;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    // Each attempt is given the whole buffer again, so a later success does not depend on what a
    // failed one left there.
    status = disk.ReadAttempt(drive, head, cylinderByte, sectorByte, count, buffer);
    if (status == kStatusOk) break;
  }
  return status;
}

uint8_t WriteSectors(TSectorDisk& disk, uint8_t drive, uint8_t head, uint8_t cylinderByte,
                     uint8_t sectorByte, uint8_t count, std::span<const uint8_t> buffer) {
  uint8_t status = kStatusOk;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    status = disk.WriteAttempt(drive, head, cylinderByte, sectorByte, count, buffer);
    if (status == kStatusOk || status == kStatusChangedOnDisk || status == kStatusDiskReplaced)
      break;
  }
  return status;
}

}  // namespace veldor

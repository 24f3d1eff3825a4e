// Writes of track 0 for tests that prepare a disk or look at one write, made as the programs make
// them: through the plans of trackzero/track_zero_writer.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "trackzero/track_zero_writer.h"

namespace veldor::testing {

// Both images in the writer's order, with the pairing record stamped into sector 5.
inline TTrackZeroStatus WriteTrackZero(TTrackZeroWriter& writer, const TMasterBoot& mb,
                                       const TManagerImage& mi) {
  return writer.CarryOut(BothImagesPlan(mb, mi)).BothImages();
}

// Sector `sector` (1..5) of track 0 with the first 512 bytes given; the status of the write.
inline uint8_t WriteTrackZeroSector(TTrackZeroWriter& writer, uint8_t sector,
                                    std::span<const uint8_t> bytes) {
  TSectorWrite w{sector, {}};
  std::copy_n(bytes.begin(), w.Bytes.size(), w.Bytes.begin());
  return writer.CarryOut(SectorsPlan({w})).Status;
}

// The same on a disk nothing was read from yet, as a fresh start of a program writes it.
inline TTrackZeroStatus WriteTrackZero(TSectorDisk& disk, const TMasterBoot& mb,
                                       const TManagerImage& mi) {
  TTrackZeroWriter writer(disk);
  return WriteTrackZero(writer, mb, mi);
}
inline uint8_t WriteTrackZeroSector(TSectorDisk& disk, uint8_t sector,
                                    std::span<const uint8_t> bytes) {
  TTrackZeroWriter writer(disk);
  return WriteTrackZeroSector(writer, sector, bytes);
}

}  // namespace veldor::testing

// The one way to write track 0. A caller (Save, Install, Deinstall, the completion of a
// half-written track 0, the upgrade) says what is to be written as a plan; the writer makes the
// writes in the order that keeps the disk bootable between any two of them, stamps the pairing
// record, stops at the first failure and puts back what the plan names. No other code writes
// sectors of track 0: a rule that every write must obey (a check before each write, another
// way to address the sectors) goes into the writer and holds for all of them.
//
// The program reads track 0 through the same writer, so that it knows what the disk held when
// the program last read or wrote it: before each write it reads track 0 again and refuses the
// write (kStatusChangedOnDisk) when another program changed it since (trackzero/
// track_zero_guard.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/sector_disk.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/track_zero.h"
#include "trackzero/track_zero_guard.h"

namespace veldor {

struct TSectorWrite {
  uint8_t Sector;  // 1..5 of track 0
  std::array<uint8_t, 512> Bytes;
};

enum class TPlanKind : uint8_t {
  // Both images: sector 5 with the pairing record of this write, then 4, 3 and 2 (the installed
  // mark after the rest of the boot manager), sector 1 last, in front of a whole boot manager.
  BothImages,
  // A deinstall: sector 5 as the disk holds it with a record saying that sector 1 is being
  // restored, then the restored sector 1, then sectors 2 to 5 cleared, sector 2 first so that the
  // installed test fails from the first cleared sector on.
  Removal,
  // The sectors as given, in the order given, without a record (what they hold is complete).
  Sectors,
};

struct TTrackZeroPlan {
  TPlanKind Kind = TPlanKind::Sectors;
  TMasterBoot MasterBoot;             // BothImages: sector 1; Removal: the sector restored
  TManagerImage Manager;              // BothImages: sectors 2 to 5; Removal: sector 5 as it is
  std::vector<TSectorWrite> Writes;   // Sectors: what is written
  std::optional<TManagerImage> Back;  // sectors 2 to 5 to put back after a failed write
};

TTrackZeroPlan BothImagesPlan(const TMasterBoot& mb, const TManagerImage& mi);
TTrackZeroPlan RemovalPlan(std::span<const uint8_t, 512> restored, const TManagerImage& current);
TTrackZeroPlan SectorsPlan(std::vector<TSectorWrite> writes);
// After a failed write, the sectors of the boot manager from the failed one (sector 2 when
// sector 1 failed) up to sector 5 go back to what `before` holds, sector 2 with its installed
// mark first; a write that failed may have changed its sector. When the first write was refused
// because track 0 changed, nothing was written and nothing goes back.
TTrackZeroPlan PutBackOnFailure(TTrackZeroPlan plan, const TManagerImage& before);

struct TPutBack {
  int Sector;
  uint8_t Status;
};

struct TPlanOutcome {
  int Written = 0;                // writes made, in the plan's order, before the first failure
  uint8_t Status = kStatusOk;     // of the write that failed
  int FailedSector = 0;           // the sector of that write; 0 when every write went out
  std::vector<TPutBack> PutBack;  // each sector put back after the failure, in order

  bool Ok() const { return FailedSector == 0; }
  // Refused because another program changed track 0 since it was read.
  bool Refused() const { return Status == kStatusChangedOnDisk; }
  bool PutBackOk() const;
  // Of a plan of both images, as TTrackZeroStatus says it.
  TTrackZeroStatus BothImages() const;
};

// Track 0 of the disk the program works on, for its reads and its writes.
class TTrackZeroWriter {
 public:
  // No disk yet: the program state before a disk is opened.
  TTrackZeroWriter() = default;
  // The disk stays the caller's and must outlive the writer.
  explicit TTrackZeroWriter(TSectorDisk& disk) : disk_(&disk) {}

  bool HasDisk() const { return disk_ != nullptr; }
  // The disk itself, for what lies outside track 0 (its geometry).
  TSectorDisk& Disk() const;

  // The reads of trackzero/track_zero.h, remembered for the check before each write.
  uint8_t Read(uint8_t firstSector, uint8_t count, std::span<uint8_t> buffer);
  TTrackZeroStatus Read(TMasterBoot& mb, TManagerImage& mi);

  TPlanOutcome CarryOut(const TTrackZeroPlan& plan);

 private:
  uint8_t WriteSector(uint8_t sector, std::span<const uint8_t, 512> bytes);
  void PutBack(const TManagerImage& before, TPlanOutcome& o);

  TSectorDisk* disk_ = nullptr;
  TTrackZeroGuard guard_;
};

}  // namespace veldor

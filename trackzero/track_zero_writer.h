// The one way to write track 0. A caller (Save, Install, Deinstall, the completion of a
// half-written track 0, the upgrade) says what is to be written as a plan; CarryOut makes the
// writes in the order that keeps the disk bootable between any two of them, stamps the pairing
// record, stops at the first failure and puts back what the plan names. No other code writes
// sectors of track 0: a rule that every write must obey (a check before each write, another
// way to address the sectors) goes into CarryOut and holds for all of them.
//
// The disk given is the one the program works on; the programs give a TTrackZeroGuard, so that a
// write is refused (kStatusChangedOnDisk) when another program changed track 0 since it was read.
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

TPlanOutcome CarryOut(TSectorDisk& disk, const TTrackZeroPlan& plan);

}  // namespace veldor

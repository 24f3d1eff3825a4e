#include "trackzero/track_zero_writer.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "generated/track_zero_layout.h"
#include "trackzero/pairing_record.h"

namespace veldor {
namespace {

// The boot manager's sectors go out from the last one down: the pairing record first.
static_assert(kPairingRecordSector == kManagerLastSector, "the record lies in the last sector");

TSectorWrite Write(int sector, std::span<const uint8_t, 512> bytes) {
  TSectorWrite w{static_cast<uint8_t>(sector), {}};
  std::copy(bytes.begin(), bytes.end(), w.Bytes.begin());
  return w;
}

// The writes of the plan in the order they go out, with the record stamped in.
std::vector<TSectorWrite> Ordered(const TTrackZeroPlan& plan) {
  std::vector<TSectorWrite> writes;
  switch (plan.Kind) {
    case TPlanKind::BothImages: {
      TManagerImage stamped = plan.Manager;
      StampPairingRecord(plan.MasterBoot, stamped);
      for (int s = kManagerLastSector; s >= kManagerFirstSector; --s)
        writes.push_back(Write(s, ManagerSector(stamped, s)));
      writes.push_back(Write(kMasterBootSector, plan.MasterBoot.Bytes));
      break;
    }
    case TPlanKind::Removal: {
      TManagerImage announced = plan.Manager;
      StampRemovalRecord(plan.MasterBoot.Bytes, announced);
      writes.push_back(Write(kManagerLastSector, ManagerSector(announced, kManagerLastSector)));
      writes.push_back(Write(kMasterBootSector, plan.MasterBoot.Bytes));
      for (int s = kManagerFirstSector; s <= kManagerLastSector; ++s)
        writes.push_back(TSectorWrite{static_cast<uint8_t>(s), {}});
      break;
    }
    case TPlanKind::Sectors:
      writes = plan.Writes;
      break;
  }
  return writes;
}

}  // namespace

TTrackZeroPlan BothImagesPlan(const TMasterBoot& mb, const TManagerImage& mi) {
  TTrackZeroPlan p;
  p.Kind = TPlanKind::BothImages;
  p.MasterBoot = mb;
  p.Manager = mi;
  return p;
}

TTrackZeroPlan RemovalPlan(std::span<const uint8_t, 512> restored, const TManagerImage& current) {
  TTrackZeroPlan p;
  p.Kind = TPlanKind::Removal;
  std::copy(restored.begin(), restored.end(), p.MasterBoot.Bytes.begin());
  p.Manager = current;
  return p;
}

TTrackZeroPlan SectorsPlan(std::vector<TSectorWrite> writes) {
  TTrackZeroPlan p;
  p.Kind = TPlanKind::Sectors;
  p.Writes = std::move(writes);
  return p;
}

TTrackZeroPlan PutBackOnFailure(TTrackZeroPlan plan, const TManagerImage& before) {
  plan.Back = before;
  return plan;
}

bool TPlanOutcome::PutBackOk() const {
  return std::ranges::all_of(PutBack, [](const TPutBack& p) { return p.Status == kStatusOk; });
}

TTrackZeroStatus TPlanOutcome::BothImages() const {
  TTrackZeroStatus s;
  s.SectorsWritten = Written;
  if (FailedSector == kMasterBootSector) {
    s.MasterBoot = Status;
  } else if (FailedSector != 0) {
    s.Manager = Status;
    s.FailedSector = FailedSector;
    s.MasterBootAttempted = false;
  }
  return s;
}

TSectorDisk& TTrackZeroWriter::Disk() const {
  assert(disk_ != nullptr);
  return *disk_;
}

uint8_t TTrackZeroWriter::Read(uint8_t firstSector, uint8_t count, std::span<uint8_t> buffer) {
  const uint8_t status = ReadTrackZeroSectors(Disk(), firstSector, count, buffer);
  guard_.Record(firstSector, count, status, buffer);
  return status;
}

TTrackZeroStatus TTrackZeroWriter::Read(TMasterBoot& mb, TManagerImage& mi) {
  const TTrackZeroStatus s = ReadTrackZero(Disk(), mb, mi);
  guard_.Record(kMasterBootSector, 1, s.MasterBoot, mb.Bytes);
  guard_.Record(kManagerFirstSector, kManagerSectorCount, s.Manager, mi.Bytes);
  return s;
}

// The only sector write of track 0 in the program: one sector, with the retries of the disk
// layer, once track 0 holds what the program last read or wrote there.
uint8_t TTrackZeroWriter::WriteSector(uint8_t sector, std::span<const uint8_t, 512> bytes) {
  if (const uint8_t check = guard_.Check(Disk()); check != kStatusOk) return check;
  const uint8_t status =
      WriteSectors(Disk(), kFirstHardDisk, kTrackZeroHead, kTrackZeroCylinder, sector, 1, bytes);
  guard_.Record(sector, 1, status, bytes);
  return status;
}

void TTrackZeroWriter::PutBack(const TManagerImage& before, TPlanOutcome& o) {
  // A refused write changed nothing; a disk that lost its name refuses the put-back alike.
  if ((o.Refused() || o.Status == kStatusDiskReplaced) && o.Written == 0) return;
  const int first = o.FailedSector >= kManagerFirstSector ? o.FailedSector : kManagerFirstSector;
  for (int s = first; s <= kManagerLastSector; ++s)
    o.PutBack.push_back({s, WriteSector(static_cast<uint8_t>(s), ManagerSector(before, s))});
}

TPlanOutcome TTrackZeroWriter::CarryOut(const TTrackZeroPlan& plan) {
  TPlanOutcome o;
  for (const TSectorWrite& w : Ordered(plan)) {
    const uint8_t status = WriteSector(w.Sector, w.Bytes);
    if (status != kStatusOk) {
      o.Status = status;
      o.FailedSector = w.Sector;
      if (plan.Back) PutBack(*plan.Back, o);
      return o;
    }
    ++o.Written;
  }
  return o;
}

}  // namespace veldor

#include "trackzero/half_written.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "trackzero/last_selection_check.h"
#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

using TSector = std::array<uint8_t, 512>;

TSector Copy(std::span<const uint8_t, 512> bytes) {
  TSector s;
  std::copy(bytes.begin(), bytes.end(), s.begin());
  return s;
}

// Sector 3 with the record's options and name records put in.
TSector WithVariable(std::span<const uint8_t, 512> sector3, const TPairingRecord& rec) {
  TSector s = Copy(sector3);
  const auto& v = rec.Sector3Variable;
  std::memcpy(s.data() + (mgr_offset::kAutobootTime - ManagerSectorStart(kOptionsSector)), v.data(),
              kSector3OptionsSize);
  std::memcpy(s.data() + (kSector3RecordsStart - ManagerSectorStart(kOptionsSector)),
              v.data() + kSector3OptionsSize, kSector3End - kSector3RecordsStart);
  return s;
}

// The first candidate whose CRC is the recorded one.
std::optional<TSector> Matching(uint32_t crc, std::initializer_list<TSector> candidates) {
  for (const TSector& c : candidates)
    if (Crc32(c) == crc) return c;
  return std::nullopt;
}

// Sector 1 as the recorded write left it: its tables from the record, the rest as the disk has
// it, or, when the record names this build's loader, as Install composes it from the template
// (loader and unused slot 13) with the disk's identifier.
std::optional<TSector> ExpectedSector1(const TMasterBoot& mb, const TPairingRecord& rec) {
  const std::span<const uint8_t> loader(mb.Bytes.data(), mbr_offset::kLoaderAreaSize);
  const TMasterBoot& tmpl = MasterBootTemplate();
  const std::span<const uint8_t> ours(tmpl.Bytes.data(), mbr_offset::kLoaderAreaSize);
  const size_t primaryEnd = mbr_offset::kPrimaryTable + kEntrySize * kPrimarySlots;
  const size_t bootTableSize = kEntrySize * kBootSlots;
  TSector s = Copy(mb.Bytes);
  std::memcpy(s.data() + mbr_offset::kPrimaryTable, rec.Tables.data(),
              primaryEnd - mbr_offset::kPrimaryTable);
  std::memcpy(s.data() + mbr_offset::kBootTable,
              rec.Tables.data() + (mbr_offset::kBootTable - mbr_offset::kPrimaryTable),
              bootTableSize);
  s[mbr_offset::kSignature] = 0x55;
  s[mbr_offset::kSignature + 1] = 0xAA;
  if (Crc32(loader) == rec.LoaderCrc) {
    // The loader is the one written with the record: the last selection in boot-table slot 2
    // is the boot manager's own, newer than the record's.
    const auto slot2 = mb.BootSlotBytes(kLastSelectionSlot);
    std::copy(slot2.begin(), slot2.end(),
              s.begin() + mbr_offset::kBootTable + kEntrySize * (kLastSelectionSlot - 1));
    return s;
  }
  if (Crc32(ours) == rec.LoaderCrc) {
    std::copy(ours.begin(), ours.end(), s.begin());
    std::copy(tmpl.Bytes.begin() + static_cast<std::ptrdiff_t>(primaryEnd),
              tmpl.Bytes.begin() + mbr_offset::kDiskIdentifier,
              s.begin() + static_cast<std::ptrdiff_t>(primaryEnd));
    return s;
  }
  return std::nullopt;
}

// The used entries of the record's two tables, primary slots first.
std::vector<TPartitionEntry> RecordedEntries(const TPairingRecord& rec) {
  std::vector<TPartitionEntry> used;
  for (int k = 1; k <= kPrimarySlots; ++k)
    if (const TPartitionEntry e = RecordedPrimarySlot(rec, k); e.Used()) used.push_back(e);
  for (int d = 1; d <= kBootSlots; ++d)
    if (const TPartitionEntry e = RecordedBootSlot(rec, d); e.Used()) used.push_back(e);
  return used;
}

// Whether sector 1, which is not the one the record's write left, is the one that write
// replaced: what a program stopped before its last write (sector 1) leaves. No write of this
// program changes the disk identifier. One that keeps the loader (Save, the upgrade) leaves it as
// the record has it, in front of the previous primary table. One that puts the boot manager's
// loader in front of another one (Install) leaves the boot sector it replaced, whose boot table
// holds just the partitions that the record's two tables hold. Anything else in sector 1 was
// written by another program since: its partition tables or boot code.
bool SectorOneIsTheReplacedOne(const TMasterBoot& mb, const TPairingRecord& rec) {
  if (!std::equal(
          mb.Bytes.begin() + mbr_offset::kDiskIdentifier,
          mb.Bytes.begin() + mbr_offset::kDiskIdentifier + mbr_offset::kDiskIdentifierAreaSize,
          RecordedDiskIdentifier(rec).begin()))
    return false;
  if (Crc32({mb.Bytes.data(), mbr_offset::kLoaderAreaSize}) == rec.LoaderCrc) return true;
  if (Crc32({MasterBootTemplate().Bytes.data(), mbr_offset::kLoaderAreaSize}) != rec.LoaderCrc)
    return false;
  std::vector<TPartitionEntry> left = RecordedEntries(rec);
  for (int d = 1; d <= kBootSlots; ++d) {
    const TPartitionEntry e = mb.BootSlot(d);
    if (!e.Used()) continue;
    const auto same = std::find_if(left.begin(), left.end(),
                                   [&](const TPartitionEntry& r) { return SameExtent(r, e); });
    if (same == left.end()) return false;
    left.erase(same);
  }
  return left.empty();
}

}  // namespace

bool IsHalfWritten(THalfWritten state) {
  return state != THalfWritten::None && state != THalfWritten::ChangedByAnotherProgram;
}

TTrackZeroFinding CheckTrackZero(const TMasterBoot& mb, const TManagerImage& mi) {
  TTrackZeroFinding f;
  if (!IsInstalled(mi)) return f;
  const std::optional<TPairingRecord> rec = ReadPairingRecord(mi);
  if (!rec) return f;

  if (rec->Kind == TRecordKind::Removal) {
    // Until sector 1 holds the restored sector the boot manager is whole and still starts.
    if (Crc32(mb.Bytes) != rec->LoaderCrc) return f;
    f.State = THalfWritten::RemovalInterrupted;
    for (int s = kManagerFirstSector; s <= kManagerLastSector; ++s)
      f.Writes.push_back({static_cast<uint8_t>(s), TSector{}});
    return f;
  }

  // Sector 1 lags behind when its loader or its primary table (both of which only this program
  // writes) are not the recorded ones. The bytes behind them are left out of the comparison:
  // other partitioning tools rewrite the boot table and the disk identifier, and the boot
  // manager records its last selection there.
  const size_t owned = mbr_offset::kPrimaryTable + kEntrySize * kPrimarySlots;
  const bool primaryTableRecorded = std::equal(mb.Bytes.begin() + mbr_offset::kPrimaryTable,
                                               mb.Bytes.begin() + owned, rec->Tables.begin());

  // Sector 4 is the first sector the boot manager uses that a write changes. While it is not
  // the recorded one, the write stopped before it, and sectors 1 to 4 hold the previous
  // contents. They start as they did while the record's primary table is sector 1's; with
  // another one the boot manager boots nothing, and sector 5 gets the record of sectors 1 to 4.
  if (Crc32(ManagerSector(mi, kLastCrcSector)) !=
      rec->SectorCrc[kLastCrcSector - kFirstCrcSector]) {
    if (primaryTableRecorded) return f;
    TManagerImage restamped = mi;
    StampPairingRecord(mb, restamped);
    f.State = THalfWritten::RecordAhead;
    f.Writes.push_back(
        {kPairingRecordSector, Copy(ManagerSector(restamped, kPairingRecordSector))});
    return f;
  }

  const bool sectorOneWritten =
      Crc32({mb.Bytes.data(), mbr_offset::kLoaderAreaSize}) == rec->LoaderCrc &&
      primaryTableRecorded;
  // A sector 1 that is neither the one written nor the one replaced is another program's: what
  // completing the write would put there destroys it.
  if (!sectorOneWritten && !SectorOneIsTheReplacedOne(mb, *rec)) {
    f.State = THalfWritten::ChangedByAnotherProgram;
    return f;
  }

  const TManagerImage& tmpl = ManagerTemplate();
  const auto s3 = Matching(rec->SectorCrc[kOptionsSector - kFirstCrcSector],
                           {WithVariable(ManagerSector(mi, kOptionsSector), *rec),
                            WithVariable(ManagerSector(tmpl, kOptionsSector), *rec)});
  const auto s2 = Matching(rec->SectorCrc[kManagerFirstSector - kFirstCrcSector],
                           {Copy(ManagerSector(mi, kManagerFirstSector)),
                            Copy(ManagerSector(tmpl, kManagerFirstSector))});
  const auto s1 = ExpectedSector1(mb, *rec);
  if (!s3 || !s2 || !s1) {
    f.State = THalfWritten::CannotComplete;
    return f;
  }
  if (!std::equal(s3->begin(), s3->end(), ManagerSector(mi, kOptionsSector).begin()))
    f.Writes.push_back({kOptionsSector, *s3});
  if (!std::equal(s2->begin(), s2->end(), ManagerSector(mi, kManagerFirstSector).begin()))
    f.Writes.push_back({kManagerFirstSector, *s2});
  const bool managerWhole = f.Writes.empty();
  if (!std::equal(s1->begin(), s1->begin() + owned, mb.Bytes.begin()))
    f.Writes.push_back({kMasterBootSector, *s1});
  if (!f.Writes.empty())
    f.State = managerWhole ? THalfWritten::SectorOneMissing : THalfWritten::ManagerPartlyWritten;
  return f;
}

}  // namespace veldor

#include "trackzero/pairing_record.h"

#include <algorithm>
#include <cstring>

#include "disk/bytes.h"

namespace veldor {
namespace {

constexpr size_t kStart = mgr_offset::kPairingRecord;
constexpr std::array<uint8_t, 6> kMagic{'T', '0', 'P', 'A', 'I', 'R'};
constexpr size_t kVersionAt = kPairingHeader;
constexpr size_t kPrimaryTableSize = kEntrySize * static_cast<size_t>(kPrimarySlots);
// Sector-1 bytes from the disk identifier to the end of the boot table (1B8h-1FDh).
constexpr size_t kIdentifierAndBootTable = mbr_offset::kSignature - mbr_offset::kDiskIdentifier;
constexpr size_t kIdentifierInTables = mbr_offset::kDiskIdentifier - mbr_offset::kPrimaryTable;

// Where the fields lie in one version of the record.
struct TRecordLayout {
  uint8_t Version;
  size_t Kind, LoaderCrc, SectorCrcs, Tables, TablesSize, Variable, OwnCrc;
  constexpr size_t Size() const { return OwnCrc + 4; }
};
// This release: version and kind share bytes 6-7 (the boot manager reads them as one word); the
// tables are 0EEh-1ADh, where the boot manager compares them with sector 1, and 1B8h-1FDh.
constexpr size_t kCurrentTablesSize = kPrimaryTableSize + kIdentifierAndBootTable;
constexpr TRecordLayout kCurrent{kPairingVersion,
                                 kPairingHeader + 1,
                                 8,
                                 12,
                                 kPairingPrimaryTable,
                                 kCurrentTablesSize,
                                 kPairingPrimaryTable + kCurrentTablesSize,
                                 kPairingPrimaryTable + kCurrentTablesSize + kSector3VariableSize};
// The previous release: byte 6 = 01h, byte 7 = 00h, the kind at 8; 0EEh-1FFh copied whole.
constexpr TRecordLayout kVersion1{1,
                                  8,
                                  12,
                                  16,
                                  28,
                                  kPairedTablesSize,
                                  28 + kPairedTablesSize,
                                  28 + kPairedTablesSize + kSector3VariableSize};
static_assert(kCurrent.Size() <= mgr_offset::kPairingRecordSize,
              "the record fits in front of program part 3");
static_assert(kVersion1.Size() == 447, "the previous release's record");
static_assert(static_cast<int>(TRecordKind::Paired) == kPairingKindPaired &&
                  static_cast<int>(TRecordKind::Removal) == kPairingKindRemoval,
              "the kinds the boot manager knows");

void Sector3VariableOf(const TManagerImage& mi, uint8_t* out) {
  std::memcpy(out, mi.Bytes.data() + mgr_offset::kAutobootTime, kSector3OptionsSize);
  std::memcpy(out + kSector3OptionsSize, mi.Bytes.data() + kSector3RecordsStart,
              kSector3End - kSector3RecordsStart);
}

// Clears the record's room and writes the header of a record of `kind`.
uint8_t* Begin(TManagerImage& mi, TRecordKind kind) {
  uint8_t* r = mi.Bytes.data() + kStart;
  std::fill(r, r + mgr_offset::kPairingRecordSize, uint8_t{0});
  std::memcpy(r, kMagic.data(), kMagic.size());
  r[kVersionAt] = kCurrent.Version;
  r[kCurrent.Kind] = static_cast<uint8_t>(kind);
  return r;
}

void Seal(uint8_t* r) {
  PutLe32(r + kCurrent.OwnCrc, Crc32({r, kCurrent.OwnCrc}));
}

// The layout of the record in r, from its version byte; nothing for an unknown one.
const TRecordLayout* LayoutOf(const uint8_t* r) {
  if (!std::equal(kMagic.begin(), kMagic.end(), r)) return nullptr;
  if (r[kVersionAt] == kCurrent.Version) return &kCurrent;
  if (r[kVersionAt] == kVersion1.Version && r[kVersionAt + 1] == 0) return &kVersion1;
  return nullptr;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

namespace {
// Sector-1 offset `at` (0EEh or later) in the record's copy of the tables.
TPartitionEntry RecordedEntryAt(const TPairingRecord& rec, size_t at) {
  return TPartitionEntry::FromBytes(std::span<const uint8_t, kEntrySize>(
      rec.Tables.data() + (at - mbr_offset::kPrimaryTable), kEntrySize));
}
}  // namespace

TPartitionEntry RecordedPrimarySlot(const TPairingRecord& rec, int k) {
  return RecordedEntryAt(rec, mbr_offset::kPrimaryTable + kEntrySize * static_cast<size_t>(k - 1));
}

TPartitionEntry RecordedBootSlot(const TPairingRecord& rec, int d) {
  return RecordedEntryAt(rec, mbr_offset::kBootTable + kEntrySize * static_cast<size_t>(d - 1));
}

std::span<const uint8_t> RecordedDiskIdentifier(const TPairingRecord& rec) {
  return {rec.Tables.data() + (mbr_offset::kDiskIdentifier - mbr_offset::kPrimaryTable),
          mbr_offset::kDiskIdentifierAreaSize};
}

std::span<const uint8_t, 512> ManagerSector(const TManagerImage& mi, int s) {
  return std::span<const uint8_t, 512>(
      mi.Bytes.data() + static_cast<size_t>(s - kManagerFirstSector) * 512, 512);
}
std::span<uint8_t, 512> ManagerSector(TManagerImage& mi, int s) {
  return std::span<uint8_t, 512>(
      mi.Bytes.data() + static_cast<size_t>(s - kManagerFirstSector) * 512, 512);
}

void StampPairingRecord(const TMasterBoot& mb, TManagerImage& mi) {
  uint8_t* r = Begin(mi, TRecordKind::Paired);
  PutLe32(r + kCurrent.LoaderCrc, Crc32({mb.Bytes.data(), mbr_offset::kLoaderAreaSize}));
  for (int s = kFirstCrcSector; s <= kLastCrcSector; ++s)
    PutLe32(r + kCurrent.SectorCrcs + 4 * static_cast<size_t>(s - kFirstCrcSector),
            Crc32(ManagerSector(mi, s)));
  std::memcpy(r + kCurrent.Tables, mb.Bytes.data() + mbr_offset::kPrimaryTable, kPrimaryTableSize);
  std::memcpy(r + kCurrent.Tables + kPrimaryTableSize,
              mb.Bytes.data() + mbr_offset::kDiskIdentifier, kIdentifierAndBootTable);
  Sector3VariableOf(mi, r + kCurrent.Variable);
  Seal(r);
}

void StampRemovalRecord(std::span<const uint8_t, 512> restored, TManagerImage& mi) {
  uint8_t* r = Begin(mi, TRecordKind::Removal);
  PutLe32(r + kCurrent.LoaderCrc, Crc32(restored));
  Seal(r);
}

std::optional<TPairingRecord> ReadPairingRecord(const TManagerImage& mi) {
  const uint8_t* r = mi.Bytes.data() + kStart;
  const TRecordLayout* layout = LayoutOf(r);
  if (layout == nullptr) return std::nullopt;
  const TRecordLayout& l = *layout;
  if (GetLe32(r + l.OwnCrc) != Crc32({r, l.OwnCrc})) return std::nullopt;
  if (r[l.Kind] != static_cast<uint8_t>(TRecordKind::Paired) &&
      r[l.Kind] != static_cast<uint8_t>(TRecordKind::Removal))
    return std::nullopt;
  TPairingRecord rec;
  rec.Version = l.Version;
  rec.Kind = static_cast<TRecordKind>(r[l.Kind]);
  rec.LoaderCrc = GetLe32(r + l.LoaderCrc);
  for (size_t i = 0; i < kCrcSectors; ++i) rec.SectorCrc[i] = GetLe32(r + l.SectorCrcs + 4 * i);
  if (l.TablesSize == kPairedTablesSize) {
    std::memcpy(rec.Tables.data(), r + l.Tables, kPairedTablesSize);
  } else {
    std::memcpy(rec.Tables.data(), r + l.Tables, kPrimaryTableSize);
    std::memcpy(rec.Tables.data() + kIdentifierInTables, r + l.Tables + kPrimaryTableSize,
                kIdentifierAndBootTable);
  }
  std::memcpy(rec.Sector3Variable.data(), r + l.Variable, kSector3VariableSize);
  return rec;
}

}  // namespace veldor

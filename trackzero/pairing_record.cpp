#include "trackzero/pairing_record.h"

#include <algorithm>
#include <cstring>

#include "disk/bytes.h"

namespace veldor {
namespace {

constexpr size_t kStart = mgr_offset::kUnused;
constexpr std::array<uint8_t, 8> kMagic{'T', '0', 'P', 'A', 'I', 'R', 0x01, 0x00};
// Offsets inside the record.
constexpr size_t kKind = 8;
constexpr size_t kLoaderCrc = 12;
constexpr size_t kSectorCrcs = 16;
constexpr size_t kTables = 28;
constexpr size_t kVariable = kTables + kPairedTablesSize;
constexpr size_t kOwnCrc = kVariable + kSector3VariableSize;
constexpr size_t kSize = kOwnCrc + 4;
static_assert(kStart + kSize <= 2048, "the record fits in the unused bytes");

void Sector3VariableOf(const TManagerImage& mi, uint8_t* out) {
  std::memcpy(out, mi.Bytes.data() + mgr_offset::kAutobootTime, kSector3OptionsSize);
  std::memcpy(out + kSector3OptionsSize, mi.Bytes.data() + kSector3RecordsStart,
              kSector3End - kSector3RecordsStart);
}

void Seal(TManagerImage& mi) {
  uint8_t* r = mi.Bytes.data() + kStart;
  std::memcpy(r, kMagic.data(), kMagic.size());
  PutLe32(r + kOwnCrc, Crc32({r, kOwnCrc}));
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
  return std::span<const uint8_t, 512>(mi.Bytes.data() + static_cast<size_t>(s - 2) * 512, 512);
}
std::span<uint8_t, 512> ManagerSector(TManagerImage& mi, int s) {
  return std::span<uint8_t, 512>(mi.Bytes.data() + static_cast<size_t>(s - 2) * 512, 512);
}

void StampPairingRecord(const TMasterBoot& mb, TManagerImage& mi) {
  uint8_t* r = mi.Bytes.data() + kStart;
  std::fill(r, r + kSize, uint8_t{0});
  r[kKind] = static_cast<uint8_t>(TRecordKind::Paired);
  PutLe32(r + kLoaderCrc, Crc32({mb.Bytes.data(), mbr_offset::kLoaderAreaSize}));
  for (int s = 2; s <= 4; ++s)
    PutLe32(r + kSectorCrcs + 4 * static_cast<size_t>(s - 2), Crc32(ManagerSector(mi, s)));
  std::memcpy(r + kTables, mb.Bytes.data() + mbr_offset::kPrimaryTable, kPairedTablesSize);
  Sector3VariableOf(mi, r + kVariable);
  Seal(mi);
}

void StampRemovalRecord(std::span<const uint8_t, 512> restored, TManagerImage& mi) {
  uint8_t* r = mi.Bytes.data() + kStart;
  std::fill(r, r + kSize, uint8_t{0});
  r[kKind] = static_cast<uint8_t>(TRecordKind::Removal);
  PutLe32(r + kLoaderCrc, Crc32(restored));
  Seal(mi);
}

std::optional<TPairingRecord> ReadPairingRecord(const TManagerImage& mi) {
  const uint8_t* r = mi.Bytes.data() + kStart;
  if (!std::equal(kMagic.begin(), kMagic.end(), r)) return std::nullopt;
  if (GetLe32(r + kOwnCrc) != Crc32({r, kOwnCrc})) return std::nullopt;
  TPairingRecord rec;
  if (r[kKind] != static_cast<uint8_t>(TRecordKind::Paired) &&
      r[kKind] != static_cast<uint8_t>(TRecordKind::Removal))
    return std::nullopt;
  rec.Kind = static_cast<TRecordKind>(r[kKind]);
  rec.LoaderCrc = GetLe32(r + kLoaderCrc);
  for (size_t i = 0; i < 3; ++i) rec.SectorCrc[i] = GetLe32(r + kSectorCrcs + 4 * i);
  std::memcpy(rec.Tables.data(), r + kTables, kPairedTablesSize);
  std::memcpy(rec.Sector3Variable.data(), r + kVariable, kSector3VariableSize);
  return rec;
}

}  // namespace veldor

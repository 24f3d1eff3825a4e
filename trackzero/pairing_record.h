// The pairing record: what sectors 2 to 5 know about the write that put them on the disk. It
// lies in sector 5 between program part 2 and program part 3 (616h-7C4h). Every write of track 0
// stamps it into sector 5 first; from it a later start can tell a track 0 that a stopped program
// left half-written, and rebuild the missing sectors:
//   - both tables of sector 1 (the primary table 0EEh-1ADh, the disk identifier and the boot
//     table 1B8h-1FDh) and a CRC-32 of the loader area that belong with this image; the boot
//     manager compares the primary table with sector 1's before it boots an entry;
//   - a CRC-32 of each of sectors 2, 3 and 4 as written;
//   - the bytes of sector 3 that Save changes (options and name records 1 to 3), so that a
//     sector 3 left behind can be completed.
// A deinstall under way says so in the record, with a CRC-32 of the sector it restores.
//
// The record of the previous release (version 1, 616h-7D4h) also copied sector-1 bytes
// 1AEh-1B7h and 1FEh-1FFh: the unused primary-table slot 13 and the signature, which come from
// the template at every write. Version 2 leaves them out to make room for program part 3. Both
// versions are read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

enum class TRecordKind : uint8_t { Paired = 1, Removal = 2 };

// Sector-1 bytes 0EEh to 1FFh, the span that TPairingRecord::Tables stands for.
inline constexpr size_t kPairedTablesSize = 512 - mbr_offset::kPrimaryTable;
// The bytes of sector 3 (image 200h-3FFh) that belong to the options and the name records: the
// three option bytes and name record 1 up to the end of the sector.
inline constexpr size_t kSector3OptionsSize = 3;
inline constexpr size_t kSector3RecordsStart = mgr_offset::kNameRecords + kRecordSize;  // 376h
inline constexpr size_t kSector3End = ManagerSectorEnd(kOptionsSector);
inline constexpr size_t kSector3VariableSize =
    kSector3OptionsSize + (kSector3End - kSector3RecordsStart);

// The sectors whose CRC-32 the record holds: those of the boot manager but the last, which holds
// the record itself.
inline constexpr int kFirstCrcSector = kManagerFirstSector;
inline constexpr int kLastCrcSector = kManagerFirstSector + kManagerSectorCount - 2;
inline constexpr size_t kCrcSectors = kLastCrcSector - kFirstCrcSector + 1;

struct TPairingRecord {
  uint8_t Version = 2;
  TRecordKind Kind = TRecordKind::Paired;
  uint32_t LoaderCrc = 0;             // Paired: of sector-1 bytes 000h-0EDh; Removal: of the whole
                                      // sector being restored
  uint32_t SectorCrc[kCrcSectors]{};  // of sectors 2, 3 and 4 (image 000h, 200h, 400h)
  // Sector-1 bytes 0EEh-1FFh: both tables and the disk identifier always; slot 13's first ten
  // bytes (1AEh-1B7h) and the signature only in a version-1 record (zero in version 2).
  std::array<uint8_t, kPairedTablesSize> Tables{};
  std::array<uint8_t, kSector3VariableSize> Sector3Variable{};
};

uint32_t Crc32(std::span<const uint8_t> bytes);

// Primary-table slot k (1..12) and boot-table slot d (1..4) as the write that stamped the record
// left them, and the disk identifier with the two bytes after it (1B8h-1BDh).
TPartitionEntry RecordedPrimarySlot(const TPairingRecord& rec, int k);
TPartitionEntry RecordedBootSlot(const TPairingRecord& rec, int d);
std::span<const uint8_t> RecordedDiskIdentifier(const TPairingRecord& rec);

// The record for mb and mi as they are to be written, stamped into mi (616h onward, in front
// of program part 3).
void StampPairingRecord(const TMasterBoot& mb, TManagerImage& mi);
// The record of a deinstall that is about to write `restored` to sector 1.
void StampRemovalRecord(std::span<const uint8_t, 512> restored, TManagerImage& mi);
// The record in mi, when there is a whole one, of this release or the previous one.
std::optional<TPairingRecord> ReadPairingRecord(const TManagerImage& mi);

// Sector s (2..5) of the image.
std::span<const uint8_t, 512> ManagerSector(const TManagerImage& mi, int s);
std::span<uint8_t, 512> ManagerSector(TManagerImage& mi, int s);

}  // namespace veldor

// The pairing record: what sectors 2 to 5 know about the write that put them on the disk. It
// lies in the unused bytes of the boot-manager image (616h onward, which the boot manager never
// reads), so the layout of track 0 stays as it is. Every write of track 0 stamps it into
// sector 5 first; from it a later start can tell a track 0 that a stopped program left
// half-written, and rebuild the missing sectors:
//   - the sector-1 bytes 0EEh-1FFh (both tables, the disk identifier and the signature) and a
//     CRC-32 of the loader area that belong with this image;
//   - a CRC-32 of each of sectors 2, 3 and 4 as written;
//   - the bytes of sector 3 that Save changes (options and name records 1 to 3), so that a
//     sector 3 left behind can be completed.
// A deinstall under way says so in the record, with a CRC-32 of the sector it restores.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

enum class TRecordKind : uint8_t { Paired = 1, Removal = 2 };

// Sector-1 bytes 0EEh to 1FFh.
inline constexpr size_t kPairedTablesSize = 512 - mbr_offset::kPrimaryTable;
// The bytes of sector 3 (image 200h-3FFh) that belong to the options and the name records: the
// three option bytes and name record 1 up to the end of the sector.
inline constexpr size_t kSector3OptionsSize = 3;
inline constexpr size_t kSector3RecordsStart = mgr_offset::kNameRecords + kRecordSize;  // 376h
inline constexpr size_t kSector3End = 0x400;
inline constexpr size_t kSector3VariableSize =
    kSector3OptionsSize + (kSector3End - kSector3RecordsStart);

struct TPairingRecord {
  TRecordKind Kind = TRecordKind::Paired;
  uint32_t LoaderCrc = 0;   // Paired: of sector-1 bytes 000h-0EDh; Removal: of the whole
                            // sector being restored
  uint32_t SectorCrc[3]{};  // of sectors 2, 3 and 4 (image 000h, 200h, 400h)
  std::array<uint8_t, kPairedTablesSize> Tables{};
  std::array<uint8_t, kSector3VariableSize> Sector3Variable{};
};

uint32_t Crc32(std::span<const uint8_t> bytes);

// Primary-table slot k (1..12) and boot-table slot d (1..4) as the write that stamped the record
// left them, and the disk identifier with the two bytes after it (1B8h-1BDh).
TPartitionEntry RecordedPrimarySlot(const TPairingRecord& rec, int k);
TPartitionEntry RecordedBootSlot(const TPairingRecord& rec, int d);
std::span<const uint8_t> RecordedDiskIdentifier(const TPairingRecord& rec);

// The record for mb and mi as they are to be written, stamped into mi (616h onward).
void StampPairingRecord(const TMasterBoot& mb, TManagerImage& mi);
// The record of a deinstall that is about to write `restored` to sector 1.
void StampRemovalRecord(std::span<const uint8_t, 512> restored, TManagerImage& mi);
// The record in mi, when there is a whole one.
std::optional<TPairingRecord> ReadPairingRecord(const TManagerImage& mi);

// Sector s (2..5) of the image.
std::span<const uint8_t, 512> ManagerSector(const TManagerImage& mi, int s);
std::span<uint8_t, 512> ManagerSector(TManagerImage& mi, int s);

}  // namespace veldor

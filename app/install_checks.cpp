#include "app/install_checks.h"

#include <algorithm>

#include "trackzero/pairing_record.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

// Sectors 2 to 5 of track 0 as absolute sector numbers (track 0 counts its sectors from 1).
constexpr int64_t kManagerFirst = kManagerFirstSector - 1;
constexpr int64_t kManagerLast = kManagerFirst + kManagerSectorCount - 1;

// What a stopped install or deinstall of this program leaves behind: sector 5 with a whole
// record; for an install, each of sectors 2 to 4 either still zero or as the record names it.
bool LeftByThisProgram(const TManagerImage& sectors) {
  const auto rec = ReadPairingRecord(sectors);
  if (!rec) return false;
  if (rec->Kind == TRecordKind::Removal) return true;
  for (int s = kFirstCrcSector; s <= kLastCrcSector; ++s) {
    const auto bytes = ManagerSector(sectors, s);
    const bool zero = std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
    if (!zero && Crc32(bytes) != rec->SectorCrc[s - kFirstCrcSector]) return false;
  }
  return true;
}

bool Overlaps(int64_t first, int64_t last) {
  return first <= kManagerLast && last >= kManagerFirst;
}

// The range from the address fields, and the one from the linear fields: a disk written by
// another tool may be read by either, so both must keep clear of the boot manager.
bool CoversManagerSectors(const TDriveGeometry& g, const TPartitionEntry& e) {
  if (Overlaps(EntryFirstSector(g, e), EntryLastSector(g, e))) return true;
  if (e.SectorCount == 0) return false;
  return Overlaps(int64_t{e.FirstSector}, int64_t{e.FirstSector} + e.SectorCount - 1);
}

}  // namespace

std::string InstallRefusal(const TDriveGeometry& g, const TMasterBoot& current) {
  if (!ManagerTemplateIntact())
    return "The boot manager this program carries is damaged (it disagrees with the CRC-32 "
           "placed behind it when the program was built): installed, it would not start. "
           "Install the program again. Nothing was written.";
  for (int d = 1; d <= kBootSlots; ++d) {
    if (current.BootSlot(d).SysType == kTypeGptProtective)
      return "Boot table slot " + std::to_string(d) +
             " holds a GPT protective entry (type EEh): this disk is partitioned with GPT, "
             "and the boot manager would overwrite its partition table. Nothing was written.";
  }
  for (int d = 1; d <= kBootSlots; ++d) {
    const TPartitionEntry e = current.BootSlot(d);
    if (e.Used() && CoversManagerSectors(g, e))
      return "The partition in boot table slot " + std::to_string(d) +
             " covers sectors 2 to 5 of track 0, where the boot manager would be written: "
             "its data would be destroyed. Nothing was written.";
  }
  return {};
}

bool HoldsForeignData(const TManagerImage& sectors) {
  if (IsInstalled(sectors)) return false;
  if (LeftByThisProgram(sectors)) return false;
  return std::any_of(sectors.Bytes.begin(), sectors.Bytes.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace veldor

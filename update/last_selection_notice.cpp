#include "update/last_selection_notice.h"

#include <cstdint>

#include "disk/type_names.h"
#include "trackzero/last_selection_check.h"
#include "update/old_release.h"

namespace veldor {

std::string LastSelectionNotice(const TMasterBoot& mb) {
  const std::optional<TPartitionEntry> foreign = ForeignLastSelection(mb, kOldReleaseSlots);
  if (!foreign) return {};
  const uint64_t last =
      uint64_t{foreign->FirstSector} + (foreign->SectorCount ? foreign->SectorCount - 1 : 0);
  return "Achtung: Eintrag 2 der Boottabelle enthält eine Partition, die nicht im Bootmenü\n"
         "steht (Typ " +
         HexByte(foreign->SysType) + "h, Sektor " + std::to_string(foreign->FirstSector) + " bis " +
         std::to_string(last) +
         "), wohl von einem anderen Programm angelegt.\n"
         "Der Bootmanager schreibt bei jedem Start seine letzte Auswahl dorthin; beim\n"
         "nächsten Start ginge die Partition verloren. Nehmen Sie sie vorher mit VELDOR in\n"
         "die primäre Partitionstabelle auf!\n";
}

}  // namespace veldor

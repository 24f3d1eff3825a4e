#include "trackzero/table_lines.h"

#include "disk/type_names.h"
#include "trackzero/track_zero.h"

namespace veldor {

std::string PrimaryTableLine(const TPartitionEntry& e, const std::string& name) {
  return SizeText(e.SectorCount) + " KB" + TypeName(e.SysType) + " AS " + name;
}

std::string BootTableLine(const TPartitionEntry& e, int slot) {
  return SizeText(e.SectorCount) + " KB" + TypeName(e.SysType) + std::string(39, ' ') + "!" +
         std::to_string(slot);
}

std::string UnusedLine() {
  return SizeText(0) + " KB" + TypeName(kTypeUnused);
}

TLineList PrimaryTableLines(const TMasterBoot& mb, const TManagerImage& mi) {
  TLineList lines;
  for (int i = 1; i <= kPrimarySlots; ++i) {
    if (mi.Record(i)[kNameOffsetInRecord] == kFrameHorizontal) break;
    lines.push_back(PrimaryTableLine(mb.PrimarySlot(i), GetEntryName(mi, i)));
  }
  return lines;
}

TLineList BootTableLines(const TMasterBoot& mb) {
  TLineList lines;
  for (int d = 1; d <= kBootSlots; ++d) lines.push_back(BootTableLine(mb.BootSlot(d), d));
  return lines;
}

}  // namespace veldor

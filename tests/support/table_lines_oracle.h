// The list lines of the two tables rendered straight from the track-0 images, without the
// table model: what tests hold the program's lists against.
#pragma once

#include <string>

#include "disk/type_names.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/table_lines.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {

// size, " KB", type name, " AS ", name; one line per entry record, at most 12.
inline TLineList PrimaryTableLines(const TMasterBoot& mb, const TManagerImage& mi) {
  TLineList lines;
  for (int i = 1; i <= kPrimarySlots; ++i) {
    if (mi.Record(i)[kNameOffsetInRecord] == kFrameHorizontal) break;
    lines.push_back(PrimaryTableLine(mb.PrimarySlot(i), GetEntryName(mi, i)));
  }
  return lines;
}

// size, " KB", type name, 39 blanks, "!", slot digit.
inline std::string BootTableLine(const TPartitionEntry& e, int slot) {
  return SizeText(e.SectorCount) + " KB" + TypeName(e.SysType) + std::string(39, ' ') + "!" +
         std::to_string(slot);
}

// Always four lines.
inline TLineList BootTableLines(const TMasterBoot& mb) {
  TLineList lines;
  for (int d = 1; d <= kBootSlots; ++d) lines.push_back(BootTableLine(mb.BootSlot(d), d));
  return lines;
}

// "         0 KB unused", the line of an emptied lower-list slot.
inline std::string UnusedLine() {
  return SizeText(0) + " KB" + TypeName(kTypeUnused);
}

}  // namespace veldor::testing

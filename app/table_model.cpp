#include "app/table_model.h"

#include "disk/type_names.h"
#include "trackzero/track_zero.h"

namespace veldor {

TTableModel ModelFromImages(const TMasterBoot& mb, const TManagerImage& mi, bool installed) {
  TTableModel model;
  if (installed) {
    // The entry lines end at the bottom frame, whose byte 5 no type name begins with.
    for (int k = 1; k <= kPrimarySlots; ++k) {
      if (mi.Record(k)[kNameOffsetInRecord] == kFrameHorizontal) break;
      model.Primary.push_back({mb.PrimarySlot(k), GetEntryName(mi, k)});
    }
  }
  for (int d = 1; d <= kBootSlots; ++d) model.Boot[static_cast<size_t>(d - 1)] = mb.BootSlot(d);
  return model;
}

std::string ShownName(const TPrimaryRow& row) {
  return row.Name ? *row.Name : std::string(kNoName);
}

std::string PrimaryRowLine(const TPrimaryRow& row) {
  return PrimaryTableLine(row.Entry, ShownName(row));
}

std::string BootSlotLine(const TPartitionEntry& e) {
  return SizeText(e.SectorCount) + " KB" + TypeName(e.SysType);
}

TLineList PrimaryLines(const TTableModel& model) {
  TLineList lines;
  for (const TPrimaryRow& row : model.Primary) lines.push_back(PrimaryRowLine(row));
  return lines;
}

TLineList BootLines(const TTableModel& model) {
  TLineList lines;
  for (const TPartitionEntry& e : model.Boot) lines.push_back(BootSlotLine(e));
  return lines;
}

}  // namespace veldor

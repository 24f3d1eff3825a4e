#include "app/range_checks.h"

#include <algorithm>
#include <string>

#include "disk/partition_entry.h"
#include "disk/type_names.h"
#include "text/cp437.h"
#include "text/number_entry.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

bool Inside(int64_t sector, int64_t from, int64_t to) {
  return from <= sector && sector <= to;
}

bool EndsInside(const TDriveGeometry& g, const TPartitionEntry& e, int64_t first, int64_t last) {
  const int64_t from = EntryFirstSector(g, e);
  const int64_t to = EntryLastSector(g, e);
  return Inside(first, from, to) || Inside(last, from, to);
}

void Error(TPrompts& prompts, const char* text) {
  prompts.MessageBox(text, TMessageKind::Error, TButtons::Ok);
}

}  // namespace

std::optional<TChs> CheckChsFields(const TDriveGeometry& g, TPrompts& prompts,
                                   std::string_view cylinderText, std::string_view headText,
                                   std::string_view sectorText) {
  // All three are converted before any is tested, so that a bad text anywhere wins over a
  // number out of range anywhere.
  const std::optional<int32_t> cylinder = ConvertNumber(cylinderText);
  const std::optional<int32_t> head = ConvertNumber(headText);
  const std::optional<int32_t> sector = ConvertNumber(sectorText);
  if (!cylinder || !head || !sector) {
    Error(prompts, kIllegalCharacterMessage);
    return std::nullopt;
  }
  // Tested on the numbers as typed, before they are narrowed to the field widths.
  if (*cylinder < 0 || *cylinder > int64_t{HighestCylinder(g)} || *head < 0 || *head > g.MaxHead ||
      *sector < 1 || *sector > g.SectorsPerTrack) {
    Error(prompts, kRangeErrorMessage);
    return std::nullopt;
  }
  const TChs chs{static_cast<uint32_t>(*cylinder), static_cast<uint8_t>(*head),
                 static_cast<uint8_t>(*sector)};
  // Beyond the CHS geometry the last cylinder of the disk may be a part of one.
  if (chs.Cylinder > g.MaxCylinder &&
      AbsoluteSector(g, chs.Cylinder, chs.Head, chs.Sector) > LastDiskSector(g)) {
    Error(prompts, kRangeErrorMessage);
    return std::nullopt;
  }
  return chs;
}

uint32_t HighestCylinder(const TDriveGeometry& g) {
  if (g.SectorsPerTrack == 0) return g.MaxCylinder;
  return std::max<uint32_t>(g.MaxCylinder, SectorToChs(g, LastDiskSector(g)).Cylinder);
}

bool CheckPartitionSize(TPrompts& prompts, int64_t first, int64_t last) {
  if (last > first) return true;
  Error(prompts, kSizeNotPositiveMessage);
  return false;
}

void CheckPartitionRange(const TProgramState& state, TPrompts& prompts, int k, const TChs& first,
                         const TChs& last) {
  const TDriveGeometry& g = state.Geometry;
  const int64_t a = AbsoluteSector(g, first.Cylinder, first.Head, first.Sector);
  const int64_t b = AbsoluteSector(g, last.Cylinder, last.Head, last.Sector);
  if (!CheckPartitionSize(prompts, a, b)) return;

  const int n = state.Tables.PrimaryCount();
  for (int i = 1; i <= n && i <= kPrimarySlots; ++i) {
    if (i == k) continue;
    if (EndsInside(g, state.Tables.TableSlot(i), a, b)) {
      const std::string name = Cp437ToUtf8(state.Tables.RecordName(i));
      prompts.MessageBox("Range mismatch with partition " + name, TMessageKind::Warning,
                         TButtons::Ok);
      return;
    }
  }
  // Slot 2 holds a copy of the primary entry booted last, so it is not a partition of its own.
  for (const int d : {1, 3, 4}) {
    const TPartitionEntry e = state.Tables.BootSlot(d);
    if (EndsInside(g, e, a, b)) {
      prompts.MessageBox("Range mismatch with" + TypeName(e.SysType) + " partition in boot table",
                         TMessageKind::Warning, TButtons::Ok);
      return;
    }
  }
  prompts.MessageBox(kPartitionOkMessage, TMessageKind::Information, TButtons::Ok);
}

}  // namespace veldor

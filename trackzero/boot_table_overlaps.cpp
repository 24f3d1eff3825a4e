#include "trackzero/boot_table_overlaps.h"

#include <algorithm>

#include "trackzero/last_selection_check.h"
#include "trackzero/pairing_record.h"

namespace veldor {
namespace {

// Sectors 1 to 5 of track 0: the master boot record and the boot manager.
constexpr TSectorSpan kTrackZeroSpan{0, 4};

bool Share(const TSectorSpan& a, const TSectorSpan& b) {
  return a.First <= b.Last && b.First <= a.Last;
}

bool InMenu(const TMasterBoot& mb, int menuEntries, const TPartitionEntry& e) {
  for (int k = 1; k <= menuEntries && k <= kPrimarySlots; ++k) {
    const TPartitionEntry entry = mb.PrimarySlot(k);
    if (entry.Used() && SameExtent(entry, e)) return true;
  }
  return false;
}

}  // namespace

std::optional<TSectorSpan> EntrySpan(const TDriveGeometry& g, const TPartitionEntry& e) {
  if (!e.Used()) return std::nullopt;
  // No sector count and no valid CHS start (sector numbers begin at 1): it covers nothing.
  if (e.SectorCount == 0 && (e.StartSector & 0x3F) == 0) return std::nullopt;
  const TSectorSpan span{EntryFirstSector(g, e), EntryLastSector(g, e)};
  if (span.Last < span.First) return std::nullopt;
  return span;
}

std::vector<TBootTableOverlap> FindBootTableOverlaps(const TDriveGeometry& g, const TMasterBoot& mb,
                                                     int menuEntries) {
  std::vector<TBootTableOverlap> found;
  for (int d = 1; d <= kBootSlots; ++d) {
    const TPartitionEntry slot = mb.BootSlot(d);
    const std::optional<TSectorSpan> span = EntrySpan(g, slot);
    if (!span) continue;
    TBootTableOverlap o;
    o.Slot = d;
    o.TrackZero = Share(*span, kTrackZeroSpan);
    for (int k = 1; k <= menuEntries && k <= kPrimarySlots; ++k) {
      const TPartitionEntry entry = mb.PrimarySlot(k);
      if (SameExtent(entry, slot)) continue;
      if (const std::optional<TSectorSpan> other = EntrySpan(g, entry);
          other && Share(*span, *other))
        o.MenuEntries.push_back(k);
    }
    if (o.TrackZero || !o.MenuEntries.empty()) found.push_back(o);
  }
  return found;
}

std::vector<int> NewBootTablePartitions(const TDriveGeometry& g, const TMasterBoot& mb,
                                        const TManagerImage& mi, int menuEntries) {
  std::vector<int> added;
  const std::optional<TPairingRecord> rec = ReadPairingRecord(mi);
  if (!rec || rec->Kind != TRecordKind::Paired) return added;
  const std::vector<TBootTableOverlap> overlaps = FindBootTableOverlaps(g, mb, menuEntries);
  for (int d = 1; d <= kBootSlots; ++d) {
    if (d == kLastSelectionSlot) continue;
    const TPartitionEntry slot = mb.BootSlot(d);
    if (!EntrySpan(g, slot) || InMenu(mb, menuEntries, slot)) continue;
    if (std::any_of(overlaps.begin(), overlaps.end(),
                    [d](const TBootTableOverlap& o) { return o.Slot == d; }))
      continue;
    bool recorded = false;
    for (int r = 1; r <= kBootSlots && !recorded; ++r) {
      const TPartitionEntry was = RecordedBootSlot(*rec, r);
      recorded = was.Used() && SameExtent(was, slot);
    }
    if (!recorded) added.push_back(d);
  }
  return added;
}

}  // namespace veldor

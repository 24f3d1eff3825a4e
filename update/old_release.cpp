#include "update/old_release.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "disk/bytes.h"
#include "disk/partition_entry.h"
#include "trackzero/track_zero.h"

namespace veldor {

std::span<const uint8_t, kRecordSize> TOldManagerImage::Record(int k) const {
  assert(k >= 0 && k <= kOldReleaseSlots);
  return std::span<const uint8_t, kRecordSize>(
      Bytes.data() + mgr_offset::kOldNameRecords + kRecordSize * static_cast<size_t>(k),
      kRecordSize);
}

bool IsInstalled(const TOldManagerImage& old) {
  return GetLe16(old.Bytes.data()) == kInstalledWord;
}

bool HasCurrentLayout(const TOldManagerImage& old, const TManagerImage& freshTemplate) {
  const auto topFrame = freshTemplate.FixedLine(1);
  const auto separator = freshTemplate.Record(0);
  // Only frame lines can tell the layouts apart; a template without them proves nothing.
  if (topFrame[0] != kFrameTopLeft || separator[0] != kFrameTeeLeft) return false;
  return std::equal(topFrame.begin(), topFrame.end(),
                    old.Bytes.begin() + mgr_offset::kFixedLines) &&
         std::equal(separator.begin(), separator.end(),
                    old.Bytes.begin() + mgr_offset::kNameRecords);
}

void MarkOldReleaseSlots(TMasterBoot& mb) {
  for (int k = 1; k <= kOldReleaseSlots; ++k) {
    auto slot = mb.PrimarySlotBytes(k);
    if (slot[entry_offset::kSysType] != kTypeUnused) slot[entry_offset::kBootIndicator] |= 0x80;
  }
}

void TakeOverOldRecords(const TOldManagerImage& old, TManagerImage& freshTemplate) {
  for (int k = 1; k <= kOldReleaseSlots; ++k) {
    const auto from = old.Record(k);
    std::memcpy(freshTemplate.Record(k).data(), from.data(), kRecordSize);
  }
  SetAutobootTime(freshTemplate, 60);
  SetDefaultEntry(freshTemplate, 0);
  SetThruboot(freshTemplate, false);
}

}  // namespace veldor

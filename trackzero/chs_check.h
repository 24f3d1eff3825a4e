// Entries of sector 1 whose CHS fields disagree with their linear fields under the disk's
// geometry, and their repair from the linear fields.
#pragma once

#include <string>
#include <vector>

#include "disk/geometry.h"
#include "trackzero/master_boot.h"

namespace veldor {

enum class TTableKind { Primary, Boot };

struct TSlotRef {
  TTableKind Table = TTableKind::Boot;
  int Slot = 0;  // primary 1..12, boot 1..4

  friend bool operator==(const TSlotRef&, const TSlotRef&) = default;
};

// Primary-table slots 1..primaryEntries, then boot-table slots 1..4, in that order. A GPT's
// protective entry is no partition of ours and is left out.
std::vector<TSlotRef> FindChsMismatches(const TDriveGeometry& g, const TMasterBoot& mb,
                                        int primaryEntries);

// Rewrites both CHS addresses of each slot from its first sector and sector count.
void RewriteChsFromLinear(const TDriveGeometry& g, TMasterBoot& mb,
                          const std::vector<TSlotRef>& slots);

TPartitionEntry EntryAt(const TMasterBoot& mb, const TSlotRef& ref);

}  // namespace veldor

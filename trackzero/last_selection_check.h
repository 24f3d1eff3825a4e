// The boot manager copies the entry it boots into boot-table slot 2 and writes sector 1 back.
// Another partitioning program that finds slot 2 used by an entry the menu does not hold, or
// finds it free and puts a new partition there, loses that partition at the next boot. This
// finds such an entry.
#pragma once

#include <optional>

#include "trackzero/master_boot.h"

namespace veldor {

// True when a and b cover the same sectors: the same CHS addresses, or the same first sector
// and count. Byte 0 and the type are not compared, and a program that rewrote one of the two
// forms still leaves the other.
bool SameExtent(const TPartitionEntry& a, const TPartitionEntry& b);

// Boot-table slot 2 when it is used, covers sectors and covers none of the used primary-table
// slots 1..menuEntries (up to 13, for an earlier release's table).
std::optional<TPartitionEntry> ForeignLastSelection(const TMasterBoot& mb, int menuEntries);

}  // namespace veldor

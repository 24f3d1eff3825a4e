// Checks of the tables just read from the disk for what other programs did to them, each with
// its offer; run once the main window shows the tables, at start and after Reload. An accepted
// offer changes the images and lists only: Save writes it.
#pragma once

#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

// Entries of either table whose CHS fields disagree with their linear fields under the
// geometry: names them and offers to rewrite the CHS fields. Without the boot manager only the
// boot table is looked at, and only said: Save is no way to write it then.
void OfferChsRepair(TProgramState& state, TPrompts& prompts);

// A partition in boot-table slot 2 that the boot menu does not hold would be overwritten at the
// next boot: says so and offers to take it into the primary partition table, unless it lies on
// another partition (the overlap warning names it then).
void OfferLastSelectionRescue(TProgramState& state, TPrompts& prompts);

// Boot-table partitions that lie on a partition of the boot menu or on sectors 1 to 5 of track 0
// (app/boot_table_warnings.h): one warning that names each and what is destroyed if both are
// used.
void WarnOfBootTableOverlaps(TProgramState& state, TPrompts& prompts);

// Partitions that another program added to boot-table slots 1, 3 or 4 in free space since
// veldor last wrote track 0: one offer each to take it into the primary partition table.
void OfferNewPartitionRescue(TProgramState& state, TPrompts& prompts);

// All four, in the order CHS repair, overlaps, slot 2, new partitions, when track 0 was read
// without error.
void RunTableChecks(TProgramState& state, TPrompts& prompts);

}  // namespace veldor

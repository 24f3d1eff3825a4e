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
// next boot: says so and offers to take it into the primary partition table.
void OfferLastSelectionRescue(TProgramState& state, TPrompts& prompts);

// Both, in that order, when track 0 was read without error.
void RunTableChecks(TProgramState& state, TPrompts& prompts);

}  // namespace veldor

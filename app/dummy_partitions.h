// Dummy entries: boot-table entries of type FFh in slot 3 or 4 that cover a range of the disk
// so that the booted system sees it occupied. The dummy-mode overview dialog removes the old
// ones when it opens, lets the user tag lines of its area map, and on Ok turns every run of
// consecutive tagged lines into one dummy entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/prompts.h"
#include "disk/disk_area.h"

namespace veldor {

// The tag mark in the first column of a tagged area line; untagged lines begin with a blank.
inline constexpr char kTagMark = '#';

// The tags of the area list, one per area, in list order.
using TAreaTags = std::vector<bool>;

// Empties boot-table slots 3 and 4 that hold a dummy entry, after saying so; the tables have
// then changed.
void RemoveOldDummies(TProgramState& state, TPrompts& prompts);

// Toggles the tag of area j; tagging an area that is no entry of the primary table warns of a
// possible overlap.
void Tag(TAreaTags& tags, size_t j, const TAreaList& areas, TPrompts& prompts);

// Turns the runs of tagged areas into dummy entries in the free ones of slots 3 and 4, in disk
// order; the first area of each run loses its tag. Returns false when the dialog has to stay
// open: there are more runs than free slots, and then nothing has changed.
bool MakeDummies(TProgramState& state, TPrompts& prompts, TAreaTags& tags, const TAreaList& areas);

// Writes one dummy entry from first to last into boot-table slot 3 or 4 and clears slot 2 (its
// copy of the last selection, which the boot manager writes anew at every boot); the tables
// have then changed.
void MakeDummyEntry(TProgramState& state, int64_t first, int64_t last, int slot);

}  // namespace veldor

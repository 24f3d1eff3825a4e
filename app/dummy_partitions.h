// Dummy entries: boot-table entries of type FFh in slot 3 or 4 that cover a range of the disk
// so that the booted system sees it occupied. The dummy-mode overview dialog removes the old
// ones when it opens, lets the user tag lines of its area map, and on Ok turns every run of
// consecutive tagged lines into one dummy entry.
#pragma once

#include <cstdint>
#include <string>

#include "app/program_state.h"
#include "app/prompts.h"
#include "disk/disk_area.h"

namespace veldor {

// The tag mark in the first column of an area line; untagged lines begin with a blank.
inline constexpr char kTagMark = '#';

bool IsTagged(const std::string& line);

// Empties boot-table slots 3 and 4 that hold a dummy entry, after saying so, and enables Save
// and Reload.
void RemoveOldDummies(TProgramState& state, TPrompts& prompts);

// Toggles the tag of the focused area line; tagging a line that is no entry of the primary
// table warns of a possible overlap.
void Tag(TListState& areaLines, const TAreaList& areas, TPrompts& prompts);

// Turns the runs of tagged lines into dummy entries in the free ones of slots 3 and 4, in disk
// order. Returns false when the dialog has to stay open: there are more runs than free slots,
// and then nothing has changed.
bool MakeDummies(TProgramState& state, TPrompts& prompts, TListState& areaLines,
                 const TAreaList& areas);

// Writes one dummy entry from first to last into boot-table slot 3 or 4, clears slot 2 (its
// copy of the last selection, which the boot manager writes anew at every boot) and shows both
// in the lower list. Save and Reload are enabled: the tables now differ from the disk.
void MakeDummyEntry(TProgramState& state, int32_t first, int32_t last, int slot);

}  // namespace veldor

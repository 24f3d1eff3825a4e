// Every change of the tables in memory goes through these functions. Each changes the track-0
// images with the track-0 operations and the model's rows alike, so that what Save writes and
// what the lists show never part, and renders the lines of the main window's lists anew. The
// callers set the focus, have the views redraw and update the enabled commands.
#pragma once

#include <string>

#include "app/program_state.h"

namespace veldor {

// The lines of both lists rendered from the model; a focus past the end moves to the last line.
void ShowTables(TProgramState& state);
// The model taken anew from the images (primary rows only when installed), then ShowTables.
void TakeTablesFromImages(TProgramState& state);

// Entry k (1..N) gets a new entry and name (code page 437, at most 40 bytes); its name record
// keeps bytes 0 to 4 and 45 to 47.
void EditPrimaryEntry(TProgramState& state, int k, const TPartitionEntry& e,
                      const std::string& name);
// Removes entry k (1..N); the entries and name records behind it move up.
void RemovePrimaryRow(TProgramState& state, int k);
// Adds an entry behind the last row (fewer than 12 rows): its record is named after its type,
// and the row has no name until the user gives one.
void AppendPrimaryRow(TProgramState& state, const TPartitionEntry& e);
// Boot-table slot d (1..4) gets all 16 bytes of e.
void SetBootSlot(TProgramState& state, int d, const TPartitionEntry& e);

}  // namespace veldor

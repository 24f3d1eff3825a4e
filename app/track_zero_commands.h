// The commands of the main window that work on the tables without a dialog: Remove, Reload and
// Save. Each changes the program state and asks its questions through the prompts; reading
// track 0 is the refresh step's (app/refresh.h).
#pragma once

#include <string>

#include "app/program_state.h"
#include "app/prompts.h"
#include "trackzero/track_zero.h"

namespace veldor {

// The error text for a failed read of track 0, naming the disk and what failed.
std::string TrackZeroReadFailureText(const std::string& diskName, const TTrackZeroStatus& status);

// The error text for a write that the disk refused because another program changed track 0
// since this program read it; `written` says whether part of the write had gone through.
std::string TrackZeroChangedText(const std::string& diskName, bool written);
// The message when a write was refused because the disk's name leads to another file now.
std::string DiskReplacedText(const std::string& diskName, bool written);

// Asks, then removes the focused entry of the upper list from the images and the lines.
void RemoveCommand(TProgramState& state, TPrompts& prompts);

// Reads track 0 again and rebuilds both lists; a failed read is reported and Reload stays
// enabled so that it can be tried again.
void ReloadCommand(TProgramState& state, TPrompts& prompts);

// Marks the used entries and writes track 0. Refuses while the images did not come from a good
// read; reports a failed write and then keeps Save enabled. When another program changed track
// 0 since it was read, nothing is written and Reload is enabled to show what it holds now.
void SaveCommand(TProgramState& state, TPrompts& prompts);

}  // namespace veldor

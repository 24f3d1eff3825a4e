// The one step that reads track 0 and makes the program state follow it: at start-up, on
// Reload, and when the install dialog closes. Checks on what was read belong in RefreshFromDisk,
// so that all three see them.
#pragma once

#include "app/program_state.h"
#include "trackzero/track_zero.h"

namespace veldor {

enum class TRefreshCause { StartUp, Reload, InstallClosed };

// Reads sectors 1 to 5 into the images and records whether that went well; takes the installed
// test again (not on Reload, which is only offered while installed); takes the model from the
// images and renders the lists with their first lines focused; sets what Save and Reload offer
// for the cause; updates the commands and has the views redraw. Returns the status of the read
// for the caller to report in its own words.
TTrackZeroStatus RefreshFromDisk(TProgramState& state, TRefreshCause cause);

}  // namespace veldor

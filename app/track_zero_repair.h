// The check after start-up for a track 0 that a program stopped between its writes left
// half-written: it says what was found and offers to write track 0 whole.
#pragma once

#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

// Runs once the main window is up and track 0 was read without error. On Yes the missing
// sectors are written and track 0 is read again, with lines and commands to match.
void OfferToCompleteTrackZero(TProgramState& state, TPrompts& prompts);

}  // namespace veldor

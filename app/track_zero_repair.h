// The check after start-up for a track 0 that a program stopped between its writes left
// half-written: it says what was found and offers to write track 0 whole.
#pragma once

#include <string>

#include "app/program_state.h"
#include "app/prompts.h"
#include "trackzero/half_written.h"

namespace veldor {

// What was found, as the start's question and the listing say it: "sectors 2 to 5 hold ...".
// Empty for a whole track 0.
std::string HalfWrittenFinding(THalfWritten state);

// Runs once the main window is up and track 0 was read without error. On Yes the missing
// sectors are written and track 0 is read again, with lines and commands to match.
void OfferToCompleteTrackZero(TProgramState& state, TPrompts& prompts);

}  // namespace veldor

// Which commands of the main window are enabled follows from the program state alone, here:
// UpdateCommands is called after every change of the state, and nothing else enables or
// disables a main-window command.
#pragma once

#include "app/program_state.h"

namespace veldor {

// Add, Dummy and DeInstall need the boot manager; Edit and Remove need an entry of it; Save and
// Reload as far as the state offers them (TProgramState::SaveOffered, ReloadOffered); Install,
// Options, About and Exit are always there.
void UpdateCommands(TProgramState& state);

// The tables in memory were changed and now differ from the disk: Save can write them and
// Reload can drop them. Updates the commands.
void TablesChanged(TProgramState& state);

// The disk may hold something else than the tables in memory (another program changed track
// 0): Reload is offered to show it. Updates the commands.
void OfferReload(TProgramState& state);

}  // namespace veldor

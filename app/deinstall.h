// Removing the boot manager: a saved sector 1 goes back to the disk and sectors 2 to 5 are
// cleared. Asks through the prompts; has no view of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

// True when sector 1 was written and sectors 2 to 5 were cleared; the program then ends.
// False when the user stopped, the file held no boot sector or a write failed (reported).
// The in-memory images are not changed.
bool Deinstall(TProgramState& state, TPrompts& prompts);

// The first 512 bytes of a file; nothing when it cannot be opened or is shorter.
std::optional<std::array<uint8_t, 512>> ReadBootSectorFile(const std::string& path);

}  // namespace veldor

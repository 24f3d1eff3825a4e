// Removing the boot manager: a saved sector 1 goes back to the disk and sectors 2 to 5 are
// cleared. Asks through the prompts; has no view of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/program_state.h"
#include "app/prompts.h"
#include "disk/user_file.h"

namespace veldor {

// True when sector 1 was written and sectors 2 to 5 were cleared; the program then ends.
// False when the user stopped, the file held no boot sector or a write failed (reported).
// The in-memory images are not changed.
bool Deinstall(TProgramState& state, TPrompts& prompts);

// The first 512 bytes of a regular file, opened without following a symbolic link and without
// waiting; nothing when it cannot be opened, is not a regular file or is shorter.
std::optional<std::array<uint8_t, 512>> ReadBootSectorFile(const std::string& path);

// The first 512 bytes of what the user agreed to read although it is not a regular file (a
// device, a FIFO, a symbolic link): opened without waiting, checked to be the object the lookup
// found, and read with a wait of at most a few seconds for each part that has not arrived yet,
// so that a FIFO nobody writes to ends the read instead of the program.
std::optional<std::array<uint8_t, 512>> ReadConfirmedBootSector(const std::string& path,
                                                                const TFileLookup& lookup);

}  // namespace veldor

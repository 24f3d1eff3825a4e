// What Deinstall checks about the saved boot sector before it writes it back. A sector whose
// boot code is the boot manager's own loader (the disk itself, or a copy saved from a disk with
// the boot manager installed) would leave a disk that stops at the loader's message once sectors
// 2 to 5 are cleared. Any other one is shown before it is written: its boot table beside the
// disk's, whether it was saved from this disk, and the partitions of the disk's tables that no
// table would hold afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "trackzero/master_boot.h"

namespace veldor {

// True when the boot code of `saved` is the boot manager's loader: this build's, or one that
// carries the loader's message (an earlier release's).
bool HoldsOwnLoader(const TMasterBoot& saved);

// The refusal for such a sector, naming the file.
std::string OwnLoaderRefusalText(const std::string& fileName);

// The partitions of the disk's tables as the program has them (the boot menu's entries, the
// boot table) that the saved sector's boot table does not hold, named for a message: "primary
// entry 2 "Linux" (Linux, sectors 3024 to 6047)". Dummy entries are no partitions.
std::vector<std::string> PartitionsLeavingEveryTable(const TProgramState& state,
                                                     const TMasterBoot& saved);

// What the saved sector holds beside what the disk holds now, and what leaves every table.
std::string SavedSectorOverview(const TProgramState& state, const std::string& fileName,
                                const TMasterBoot& saved);

}  // namespace veldor

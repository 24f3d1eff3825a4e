// The upgrade tool's word on a partition that another program put into boot-table slot 2,
// where the boot manager writes its last selection at every boot.
#pragma once

#include <string>

#include "trackzero/master_boot.h"

namespace veldor {

// German lines ending in a newline, or empty when slot 2 holds nothing to lose. Every used
// slot 1..13 of the primary table counts as an entry of the menu.
std::string LastSelectionNotice(const TMasterBoot& mb);

}  // namespace veldor

// Building the new sector 1 of an installation: the chosen boot-table slots move into the
// primary partition table, and the slots that stay visible to the operating system are
// rearranged so that an extended partition sits in slot 1 and slot 2 is left for the boot
// manager's last selection.
#pragma once

#include <vector>

#include "trackzero/master_boot.h"

namespace veldor {

// Rearranges the boot table of a composed sector 1. Returns false when slot 2 could not be
// freed because no slot is free; the table is then left as the rules put it.
bool ArrangeBootTable(TMasterBoot& fresh);

// The master boot template with the current boot table, the boot-table slots `chosen` (1..4,
// in the order they fill the primary table) moved into the primary partition table, the boot
// table arranged and the used entries marked. Returns false when slot 2 could not be freed.
bool ComposeInstallMasterBoot(const TMasterBoot& current, const std::vector<int>& chosen,
                              TMasterBoot& fresh);

}  // namespace veldor

// Building the new sector 1 of an installation: the chosen boot-table slots move into the
// primary partition table, and the slots that stay visible to the operating system are
// rearranged so that an extended partition sits in slot 1 and slot 2 is left for the boot
// manager's last selection.
#pragma once

#include <string>

#include "trackzero/master_boot.h"
#include "trackzero/table_lines.h"

namespace veldor {

// The boot-table slot (1..4) a list line shows: the digit after its first "!"; 0 when the
// line carries none.
int SlotOfLine(const std::string& line);

// Rearranges the boot table of a composed sector 1. Returns false when slot 2 could not be
// freed because no slot is free; the table is then left as the rules put it.
bool ArrangeBootTable(TMasterBoot& fresh);

// The master boot template with the current boot table, the slots of `chosen` (lines in the
// order they fill the primary table) moved into the primary partition table, the boot table
// arranged and the used entries marked. Returns false when slot 2 could not be freed.
bool ComposeInstallMasterBoot(const TMasterBoot& current, const TLineList& chosen,
                              TMasterBoot& fresh);

}  // namespace veldor

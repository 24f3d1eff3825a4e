// The list lines under which the two tables are shown: the working copy of the tables that the
// main window and the dialogs show and read back.
#pragma once

#include <string>
#include <vector>

#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

using TLineList = std::vector<std::string>;

// size, " KB", type name, " AS ", name; one line per entry record, at most 12.
TLineList PrimaryTableLines(const TMasterBoot& mb, const TManagerImage& mi);
// size, " KB", type name, 39 blanks, "!", slot digit; always four lines.
TLineList BootTableLines(const TMasterBoot& mb);

// The line of one entry as the lists show it.
std::string PrimaryTableLine(const TPartitionEntry& e, const std::string& name);
std::string BootTableLine(const TPartitionEntry& e, int slot);

// "         0 KB unused", the line of an emptied lower-list slot.
std::string UnusedLine();

}  // namespace veldor

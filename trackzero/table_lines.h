// The list lines of the two tables, rendered straight from the track-0 images. The program
// renders its lists from the table model (app/table_model.h), which uses PrimaryTableLine; the
// whole-list functions read the images alone, so tests hold the model's lines against them.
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

// The line of a primary entry as the program's lists show it. The lists are rendered from the
// table model (app/table_model.h); tests hold them against whole lists rendered from the images
// alone (tests/support/table_lines_oracle.h).
#pragma once

#include <string>
#include <vector>

#include "trackzero/master_boot.h"

namespace veldor {

using TLineList = std::vector<std::string>;

// size, " KB", type name, " AS ", name.
std::string PrimaryTableLine(const TPartitionEntry& e, const std::string& name);

}  // namespace veldor

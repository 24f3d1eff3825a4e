// The file that keeps the old sector 1 of an installation, so that Deinstall can put it back.
#pragma once

#include <string>

#include "trackzero/master_boot.h"

namespace veldor {

// Creates the file, or empties it if it exists, writes the 512 bytes, flushes them to the
// device and closes it. Returns an empty string on success, else the reason of the step that
// failed (the operating system's wording).
std::string SaveBootSectorFile(const std::string& path, const TMasterBoot& sector);

}  // namespace veldor

// The file that keeps the old sector 1 of an installation, so that Deinstall can put it back.
#pragma once

#include <string>

#include "trackzero/master_boot.h"

namespace veldor {

// What lies under a name the user chose for the backup.
enum class TBackupTarget { Nothing, RegularFile, Other };
TBackupTarget BackupTargetOf(const std::string& path);

// Writes the 512 bytes to the file, flushes them to the device and closes it. A new file that
// cannot be written completely is removed again; an existing regular file is replaced only
// once the new one is complete (written beside it, then renamed over it), so a failure leaves
// it as it was; anything else (a device, say) is written in place. Returns an empty string on
// success, else the reason of the step that failed (the operating system's wording).
std::string SaveBootSectorFile(const std::string& path, const TMasterBoot& sector);

}  // namespace veldor

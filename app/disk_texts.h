// veldor's English for what the disk layer reports as values: why a disk cannot be opened and
// who holds it. The upgrade tool says the same in German (update/console_text.h).
#pragma once

#include <string>

#include "disk/disk_lock.h"
#include "disk/disk_open_error.h"

namespace veldor {

// "qemu-system-i386 (pid 4711), which holds QEMU's image locks on it"; "flock (pid 12)";
// "another program".
std::string DescribeHolder(const TDiskHolder& holder);

// One line, starting with the disk's name: "disk.img: the disk is empty".
std::string DiskOpenErrorText(const std::string& path, const TDiskOpenError& error);

}  // namespace veldor

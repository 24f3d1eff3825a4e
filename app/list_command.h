// veldor --list and --json: opens the disk for reading only, reads track 0 as the program does
// at start, and prints the listing. The exit codes are disk/exit_codes.h's, as in the other
// modes: a disk that cannot be used is kExitUsage; track 0 that cannot be read, a listing that
// cannot be written, and a listing that says track 0 is half-written (a script must not take
// the disk for a whole installation) are kExitFailed.
#pragma once

#include <ostream>

#include "app/command_line.h"
#include "disk/exit_codes.h"

namespace veldor {

// The listing goes to out, one line saying what failed to err. Nothing is written to the disk.
int ListDisk(const TCommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace veldor

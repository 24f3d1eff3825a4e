// veldor --list and --json: opens the disk for reading only, reads track 0 as the program does
// at start, and prints the listing. Exit codes as util-linux has them.
#pragma once

#include <ostream>

#include "app/command_line.h"

namespace veldor {

inline constexpr int kListDone = 0;
inline constexpr int kListFailed = 1;  // the disk cannot be opened or track 0 cannot be read
// The listing was printed, but track 0 is half-written: a script must not take the disk for a
// whole installation.
inline constexpr int kListHalfWritten = 1;
inline constexpr int kListUsage = 2;  // a geometry that reaches past the disk

// The listing goes to out, one line saying what failed to err. Nothing is written to the disk.
int ListDisk(const TCommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace veldor

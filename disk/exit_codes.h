// The exit codes of both programs, veldor and update, in every mode: the same failure ends
// with the same code. The values are util-linux's.
#pragma once

namespace veldor {

// Done: the program or the upgrade ran, the listing was printed.
inline constexpr int kExitOk = 0;
// A failure after the disk was opened: a transfer of the disk or a file operation failed, track
// 0 cannot be read for a listing, a file is wrong, or the listing says track 0 is half-written.
inline constexpr int kExitFailed = 1;
// Nothing was done: the command line is wrong, or the disk it names cannot be used (cannot be
// opened or read, empty, of a size or geometry that does not fit, held by another program),
// or the screen has no terminal.
inline constexpr int kExitUsage = 2;

}  // namespace veldor

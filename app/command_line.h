// veldor's command line: veldor [--geometry C,H,S] [-r|--read-only] [--lock[=MODE]] DISK,
// veldor --list [--json] [--geometry C,H,S] DISK, --help, --version.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "disk/disk_lock.h"
#include "disk/geometry.h"

namespace veldor {

struct TCommandLine {
  // List prints the disk and its tables without the screen (--list, --json).
  enum class TAction { Run, List, Help, Version };
  TAction Action = TAction::Run;
  std::string DiskPath;
  std::optional<TGeometryCounts> Geometry;
  bool ReadOnly = false;                    // -r, --read-only: nothing is ever written
  bool Json = false;                        // --json: the listing as JSON (implies --list)
  TLockMode Lock = TLockMode::NonBlocking;  // --lock[=MODE]
};

// Parses the arguments after the program name. On bad input returns nothing and sets error to
// one line that says what is wrong. --help and --version win over everything else.
std::optional<TCommandLine> ParseCommandLine(std::span<const std::string> args, std::string& error);

// The lock that --lock asks for; while it waits, a line about it goes to err.
TLockRequest LockRequestOf(const TCommandLine& line, std::ostream& err);

// The text of --help and of --version, each ending in a newline.
std::string UsageText();
std::string VersionText();

}  // namespace veldor

// The command line of the upgrade tool:
// update [--disk DISK] [--geometry C,H,S] [--lock[=MODE]] OLD_PROGRAM_FILE.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "disk/disk_lock.h"
#include "disk/geometry.h"

namespace veldor {

struct TUpdateCommandLine {
  enum class TAction {
    Run,
    Usage,  // not exactly one argument: the usage text, nothing else
    Help,
    Version,
    Error,  // an option is wrong or the disk is not named; Error says what
  };

  TAction Action = TAction::Run;
  std::string Disk;
  std::optional<TGeometryCounts> Geometry;
  TLockMode Lock = TLockMode::NonBlocking;  // --lock[=MODE]
  std::string OldProgramFile;
  std::string Error;  // German, one line
};

// args without the program name. Options may stand anywhere; "--" ends them. The argument
// count is judged before the missing disk, so a call with the wrong number of arguments only
// shows the usage text.
TUpdateCommandLine ParseUpdateCommandLine(std::span<const std::string_view> args);

}  // namespace veldor

// veldor's command line: veldor [--geometry C,H,S] DISK, --help, --version.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "disk/geometry.h"

namespace veldor {

struct TCommandLine {
  enum class TAction { Run, Help, Version };
  TAction Action = TAction::Run;
  std::string DiskPath;
  std::optional<TGeometryCounts> Geometry;
};

// Parses the arguments after the program name. On bad input returns nothing and sets error to
// one line that says what is wrong. --help and --version win over everything else.
std::optional<TCommandLine> ParseCommandLine(std::span<const std::string> args, std::string& error);

// The text of --help and of --version, each ending in a newline.
std::string UsageText();
std::string VersionText();

}  // namespace veldor

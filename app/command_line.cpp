#include "app/command_line.h"

#include "app/program_info.h"

namespace veldor {
namespace {

constexpr std::string_view kGeometryOption = "--geometry";

bool TakeGeometry(std::string_view text, TCommandLine& line, std::string& error) {
  if (line.Geometry) {
    error = "--geometry is given more than once";
    return false;
  }
  const auto counts = ParseGeometryText(text, error);
  if (!counts) return false;
  const std::string problem = GeometryProblem(*counts);
  if (!problem.empty()) {
    error = "--geometry " + std::string(text) + ": " + problem;
    return false;
  }
  line.Geometry = counts;
  return true;
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(std::span<const std::string> args,
                                             std::string& error) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return TCommandLine{TCommandLine::TAction::Help, {}, {}};
    if (a == "--version") return TCommandLine{TCommandLine::TAction::Version, {}, {}};
  }
  TCommandLine line;
  bool disk = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && a == kGeometryOption) {
      if (i + 1 == args.size()) {
        error = "--geometry needs a value C,H,S";
        return std::nullopt;
      }
      if (!TakeGeometry(args[++i], line, error)) return std::nullopt;
      continue;
    }
    if (!optionsEnded && a.starts_with(std::string(kGeometryOption) + "=")) {
      if (!TakeGeometry(a.substr(kGeometryOption.size() + 1), line, error)) return std::nullopt;
      continue;
    }
    if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      error = "unknown option " + std::string(a);
      return std::nullopt;
    }
    if (disk) {
      error = "only one DISK can be named (" + line.DiskPath + ", " + std::string(a) + ")";
      return std::nullopt;
    }
    if (a.empty()) {
      error = "the DISK name is empty";
      return std::nullopt;
    }
    line.DiskPath = a;
    disk = true;
  }
  if (!disk) {
    error = "no DISK named (an image file or a block device)";
    return std::nullopt;
  }
  return line;
}

std::string UsageText() {
  return std::string("Usage: ") + kProgramName +
         " [--geometry C,H,S] DISK\n"
         "Edits the partition tables of DISK and installs, configures and removes the boot\n"
         "manager in its track 0 (sectors 1 to 5). DISK is a raw disk image or a block device.\n"
         "\n"
         "  --geometry C,H,S  cylinders, heads and sectors per track of DISK (as QEMU's\n"
         "                    cyls=,heads=,secs=); without it the geometry is taken from the\n"
         "                    partition entries of sector 1, else from the size of DISK\n"
         "  --help            show this text and exit\n"
         "  --version         show the release and exit\n";
}

std::string VersionText() {
  return std::string(kProgramName) + " " + kRelease + "\n";
}

}  // namespace veldor

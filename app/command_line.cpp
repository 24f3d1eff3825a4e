#include "app/command_line.h"

#include "app/disk_texts.h"
#include "app/program_info.h"

namespace veldor {
namespace {

constexpr std::string_view kGeometryOption = "--geometry";

bool TakeGeometry(std::string_view text, TCommandLine& line, std::string& error) {
  if (line.Geometry) {
    error = "--geometry is given more than once";
    return false;
  }
  TGeometryTextFault fault;
  const auto counts = ParseGeometryText(text, fault);
  if (!counts) {
    error = GeometryTextProblem(text, fault);
    return false;
  }
  const std::string problem = GeometryProblem(*counts);
  if (!problem.empty()) {
    error = "--geometry " + std::string(text) + ": " + problem;
    return false;
  }
  line.Geometry = counts;
  return true;
}

TCommandLine OnlyAction(TCommandLine::TAction action) {
  TCommandLine line;
  line.Action = action;
  return line;
}

// --lock alone is --lock=yes, as in util-linux.
bool TakeLock(std::string_view text, bool& given, TCommandLine& line, std::string& error) {
  if (given) {
    error = "--lock is given more than once";
    return false;
  }
  given = true;
  const auto mode = ParseLockMode(text);
  if (!mode) {
    error = "--lock=" + std::string(text) + ": the mode is yes, nonblock or no";
    return false;
  }
  line.Lock = *mode;
  return true;
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(std::span<const std::string> args,
                                             std::string& error) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return OnlyAction(TCommandLine::TAction::Help);
    if (a == "--version") return OnlyAction(TCommandLine::TAction::Version);
  }
  TCommandLine line;
  bool disk = false;
  bool optionsEnded = false;
  bool lockGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (!optionsEnded && (a == "--lock" || a.starts_with("--lock="))) {
      if (!TakeLock(a == "--lock" ? "yes" : a.substr(7), lockGiven, line, error))
        return std::nullopt;
      continue;
    }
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
    if (!optionsEnded && (a == "-r" || a == "--read-only")) {
      line.ReadOnly = true;
      continue;
    }
    if (!optionsEnded && (a == "--list" || a == "--json")) {
      line.Action = TCommandLine::TAction::List;
      line.Json = line.Json || a == "--json";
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

TLockRequest LockRequestOf(const TCommandLine& line, std::ostream& err) {
  TLockRequest lock;
  lock.Mode = line.Lock;
  lock.Waiting = [path = line.DiskPath, &err](const TDiskHolder& holder) {
    err << kProgramName << ": " << path << " is in use by " << DescribeHolder(holder)
        << "; waiting until it is free\n";
  };
  return lock;
}

std::string UsageText() {
  const std::string name = kProgramName;
  return "Usage: " + name + " [--geometry C,H,S] [-r|--read-only] [--lock[=MODE]] DISK\n" +  //
         "       " + name + " --list [--json] [--geometry C,H,S] [--lock[=MODE]] DISK\n" +
         "Edits the partition tables of DISK and installs, configures and removes the\n"
         "boot manager in its track 0 (sectors 1 to 5). DISK is a disk image (raw, VHD or\n"
         "HDI) or a block device.\n"
         "\n"
         "  --geometry C,H,S  cylinders, heads and sectors per track of DISK (as QEMU's\n"
         "                    cyls=,heads=,secs=); without it the geometry is taken\n"
         "                    from the partition entries of sector 1, else from the\n"
         "                    size of DISK\n"
         "  -r, --read-only   open DISK for reading only: nothing can be written\n"
         "  --list            print the disk, both tables and the boot manager's options,\n"
         "                    and exit (no terminal needed, nothing written)\n"
         "  --json            the same as --list, as JSON\n"
         "  --lock[=MODE]     how DISK is kept from other programs that use it at the\n"
         "                    same time (a flock, as util-linux does, and QEMU's image\n"
         "                    locks): nonblock (the default) refuses a disk in use, yes\n"
         "                    (or --lock alone) waits until it is free, no takes and\n"
         "                    heeds no lock\n"
         "  --help            show this text and exit\n"
         "  --version         show the release and exit\n";
}

std::string VersionText() {
  return std::string(kProgramName) + " " + kRelease + "\n";
}

}  // namespace veldor

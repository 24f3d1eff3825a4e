// veldor [--geometry C,H,S] [-r] DISK: opens the disk, then runs the program's screen on it.
// A wrong command line, a disk that cannot be used and a missing terminal are each one line on
// standard error and kExitUsage, before the screen changes. --list and --json print the disk
// instead and need no terminal; they end with the same codes (disk/exit_codes.h).
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/disk_texts.h"
#include "app/list_command.h"
#include "app/management_app.h"
#include "app/program_info.h"
#include "disk/exit_codes.h"
#include "disk/image_disk.h"
#include "disk/mounted_partitions.h"
#include "ui/application.h"
#include "ui/curses_terminal.h"

namespace {

int Fail(const std::string& line) {
  std::cerr << veldor::kProgramName << ": " << line << "\n";
  return veldor::kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace veldor;
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto line = ParseCommandLine(args, error);
  if (!line) return Fail(error + " (see " + kProgramName + " --help)");
  if (line->Action == TCommandLine::TAction::Help) {
    std::cout << UsageText();
    return kExitOk;
  }
  if (line->Action == TCommandLine::TAction::Version) {
    std::cout << VersionText();
    return kExitOk;
  }
  if (line->Action == TCommandLine::TAction::List) return ListDisk(*line, std::cout, std::cerr);
  const TLockRequest lock = LockRequestOf(*line, std::cerr);
  TDiskOpenError openError;
  auto disk = ImageDisk::Open(
      line->DiskPath, line->Geometry, openError,
      line->ReadOnly ? ImageDisk::TAccess::ReadOnly : ImageDisk::TAccess::ReadWriteIfPermitted,
      lock);
  if (!disk) return Fail(DiskOpenErrorText(line->DiskPath, openError));
  // Every address the program computes must lie on the disk.
  if (line->Geometry) {
    const std::string beyond = CapacityProblem(*line->Geometry, disk->SizeInSectors());
    if (!beyond.empty()) return Fail(line->DiskPath + ": " + beyond);
  }
  if (disk->GeometryCut())
    std::cerr << kProgramName << ": " << line->DiskPath << ": "
              << GeometryCutText(*disk->GeometryCut()) << "\n";
  // The screen needs a terminal on both sides.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return Fail("standard input and output must be a terminal");
  if (const std::string problem = ui::TCursesTerminal::TerminalTypeProblem(); !problem.empty())
    return Fail(problem);

  TManagementApp app{*disk, line->DiskPath};
  app.ReadGeometry();
  app.State().ReadOnly = ReadOnlyReason(line->ReadOnly, disk->ReadOnly());
  if (disk->IsBlockDevice()) {
    const std::string notice =
        PartitionsInUseNotice(line->DiskPath, PartitionsInUse(line->DiskPath));
    if (!notice.empty()) app.AddStartWarning(notice);
  }
  ImageDisk& image = *disk;
  app.State().AfterTrackZeroWritten = [&image, path = line->DiskPath] {
    return KernelRereadText(path, image.RefreshKernelTable());
  };
  try {
    ui::RunUserInterface(app, image.SizeInSectors());
  } catch (const std::exception& e) {
    // The terminal is given back before the reason is said.
    ui::TCursesTerminal::RestoreTerminal();
    std::cerr << kProgramName << ": " << e.what() << "\n";
    return kExitFailed;
  }
  // The program ends with 0 however its event loop ended.
  return kExitOk;
}

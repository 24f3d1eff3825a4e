// update [--disk DISK] [--geometry C,H,S] [--lock[=MODE]] OLD_PROGRAM_FILE
#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "disk/image_disk.h"
#include "disk/mounted_partitions.h"
#include "update/command_line.h"
#include "update/console_text.h"
#include "update/upgrade.h"

int main(int argc, char** argv) {
  using namespace veldor;
  using TAction = TUpdateCommandLine::TAction;

  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TUpdateCommandLine cl = ParseUpdateCommandLine(args);
  const bool bold = ::isatty(STDOUT_FILENO) == 1;
  switch (cl.Action) {
    case TAction::Usage:
      PrintUsage(std::cout, bold);
      return kExitOk;
    case TAction::Help:
      PrintHelp(std::cout, bold);
      return kExitOk;
    case TAction::Version:
      PrintVersion(std::cout);
      return kExitOk;
    case TAction::Error:
      std::cerr << "update: " << cl.Error << '\n';
      return kExitUsage;
    case TAction::Run:
      break;
  }

  TDiskOpenError error;
  std::optional<TDiskHolder> holder;
  TLockRequest lock;
  lock.Mode = cl.Lock;
  lock.Holder = &holder;
  lock.Waiting = [&cl](const TDiskHolder& h) {
    std::cerr << "update: Der Datenträger " << cl.Disk << " wird von " << GermanHolder(h)
              << " benutzt; es wird gewartet, bis er frei ist\n";
  };
  const auto disk =
      ImageDisk::Open(cl.Disk, cl.Geometry, error, ImageDisk::TAccess::ReadWriteIfPermitted, lock);
  if (!disk && holder) {
    std::cerr << "update: Der Datenträger " << cl.Disk << " wird schon von "
              << GermanHolder(*holder)
              << " benutzt; es wurde nichts gelesen oder geschrieben. Bitte das Programm "
                 "erst beenden oder --lock=no angeben.\n";
    return kExitUsage;
  }
  if (!disk) {
    std::cerr << "update: " << GermanDiskOpenError(cl.Disk, error) << '\n';
    return kExitUsage;
  }
  // Every address the upgrade computes must lie on the disk.
  if (cl.Geometry) {
    const std::string beyond = GermanGeometryOverrun(cl.Disk, *cl.Geometry, disk->SizeInSectors());
    if (!beyond.empty()) {
      std::cerr << "update: Unbrauchbare Geometrie bei --geometry: " << beyond
                << ". Es wurde nichts geschrieben.\n";
      return kExitUsage;
    }
  }
  if (disk->GeometryCut())
    std::cerr << "update: " << cl.Disk << ": " << GermanGeometryCut(*disk->GeometryCut()) << '\n';
  if (disk->IsBlockDevice()) {
    const std::string notice = GermanPartitionsInUse(cl.Disk, PartitionsInUse(cl.Disk));
    if (!notice.empty()) std::cerr << "update: " << notice << '\n';
  }
  TUpdatePaths paths;
  paths.OldProgramFile = cl.OldProgramFile;
  const int code = RunUpdate(*disk, SystemFiles(), paths, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "update: Die Ausgabe konnte nicht geschrieben werden\n";
    return code == kExitOk ? kExitFailed : code;
  }
  return code;
}

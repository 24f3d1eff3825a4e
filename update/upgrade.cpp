#include "update/upgrade.h"

#include <cstring>

#include "trackzero/track_zero.h"
#include "update/console_text.h"
#include "update/last_selection_notice.h"
#include "update/old_release.h"
#include "update/upgrade_checks.h"

namespace veldor {
namespace {

constexpr uint8_t kMasterBootSector = 1;
constexpr uint8_t kManagerSector = 2;
constexpr uint8_t kManagerSectors = 4;

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

}  // namespace

int RunUpdate(TSectorDisk& disk, TUpdateFiles& files, const TUpdatePaths& paths, std::ostream& out,
              std::ostream& err) {
  // Every check comes before the first disk write, so that a refused run touches nothing.
  int code = kExitOk;
  std::optional<TManagerImage> checked = CheckUpgradeFiles(files, paths, out, err, code);
  if (!checked) return code;
  TManagerImage& fresh = *checked;

  TMasterBoot mb;
  if (const uint8_t s = ReadTrackZeroSectors(disk, kMasterBootSector, 1, mb.Bytes);
      s != kStatusOk) {
    err << "Fehler: Sektor 1 konnte nicht gelesen werden (" << GermanDiskStatus(s)
        << "). Es wurde nichts geschrieben.\n";
    return kExitFailed;
  }
  // Sectors 2 to 4 are read before sector 1 is written: the primary table in sector 1 belongs
  // to the boot manager only when one is installed. Without it those bytes are whatever the
  // disk's own master boot record keeps there, often code, and are left alone.
  TOldManagerImage old;
  if (const uint8_t s = ReadTrackZeroSectors(disk, kManagerSector, kOldImageSectors, old.Bytes);
      s != kStatusOk) {
    err << "Fehler: Die Sektoren 2 bis 4 konnten nicht gelesen werden (" << GermanDiskStatus(s)
        << "). Es wurde nichts geschrieben.\n";
    return kExitFailed;
  }
  const bool installed = IsInstalled(old);
  if (installed) out << LastSelectionNotice(mb);
  if (installed) {
    MarkOldReleaseSlots(mb);
    if (const uint8_t s = WriteTrackZeroSectors(disk, kMasterBootSector, 1, mb.Bytes);
        s != kStatusOk) {
      err << "Fehler: Sektor 1 konnte nicht geschrieben werden (" << GermanDiskStatus(s)
          << "). Bootmanager und Programmdateien sind unverändert.\n";
      return kExitFailed;
    }
  }

  if (installed && HasCurrentLayout(old, fresh)) {
    out << "Der Bootmanager auf der Festplatte hat schon den Aufbau von Version " VELDOR_RELEASE
           "; die "
           "Sektoren 2 bis 5 bleiben unverändert.\n";
  } else if (installed) {
    TakeOverOldRecords(old, fresh);
    if (const uint8_t s = WriteTrackZeroSectors(disk, kManagerSector, kManagerSectors, fresh.Bytes);
        s != kStatusOk) {
      err << "Fehler: Die Sektoren 2 bis 5 konnten nicht geschrieben werden ("
          << GermanDiskStatus(s) << "). Die Programmdateien sind unverändert.\n";
      return kExitFailed;
    }
  }

  // The new file takes its name first and the old one goes afterwards, so that a failure never
  // leaves the directory without a program. When the old file is the one under the new name,
  // the rename replaces it in one step.
  const bool oldUnderNewName = files.SameFile(paths.OldProgramFile, paths.ProgramFile);
  if (const int e = files.Rename(paths.NewProgramFile, paths.ProgramFile, oldUnderNewName);
      e != 0) {
    err << "Fehler: " << Quoted(paths.NewProgramFile) << " konnte nicht in "
        << Quoted(paths.ProgramFile) << " umbenannt werden: " << std::strerror(e) << ".\n"
        << (installed ? "Der Bootmanager auf der Festplatte ist schon erneuert; bitte "
                        "benennen Sie die Datei von Hand um und löschen Sie die alte Version.\n"
                      : "");
    return kExitFailed;
  }
  // Still there under another name (a second link, for instance): it goes now.
  if (files.Exists(paths.OldProgramFile) &&
      !files.SameFile(paths.OldProgramFile, paths.ProgramFile)) {
    if (const int e = files.Remove(paths.OldProgramFile); e != 0) {
      err << "Fehler: Die alte Version " << Quoted(paths.OldProgramFile)
          << " konnte nicht gelöscht werden: " << std::strerror(e) << ".\n"
          << "Bitte löschen Sie sie von Hand und benutzen Sie sie nicht mehr.\n";
      return kExitFailed;
    }
  }

  PrintSuccess(out);
  return kExitOk;
}

}  // namespace veldor

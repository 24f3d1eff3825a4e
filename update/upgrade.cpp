#include "update/upgrade.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "generated/track_zero_layout.h"
#include "trackzero/half_written.h"
#include "trackzero/pairing_record.h"
#include "trackzero/track_zero.h"
#include "trackzero/track_zero_writer.h"
#include "update/console_text.h"
#include "update/last_selection_notice.h"
#include "update/old_release.h"
#include "update/upgrade_checks.h"

namespace veldor {
namespace {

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

  // Every read of track 0 goes through the writer, which compares with it before each write.
  TTrackZeroWriter trackZero(disk);
  TMasterBoot mb;
  if (const uint8_t s = trackZero.Read(kMasterBootSector, 1, mb.Bytes); s != kStatusOk) {
    err << "Fehler: Sektor 1 konnte nicht gelesen werden (" << GermanDiskStatus(s)
        << "). Es wurde nichts geschrieben.\n";
    return kExitFailed;
  }
  // Sectors 2 to 4 are read before sector 1 is written: the primary table in sector 1 belongs
  // to the boot manager only when one is installed. Without it those bytes are whatever the
  // disk's own master boot record keeps there, often code, and are left alone.
  TOldManagerImage old;
  if (const uint8_t s = trackZero.Read(kManagerFirstSector, kOldImageSectors, old.Bytes);
      s != kStatusOk) {
    err << "Fehler: Die Sektoren 2 bis 4 konnten nicht gelesen werden (" << GermanDiskStatus(s)
        << "). Es wurde nichts geschrieben.\n";
    return kExitFailed;
  }
  // Sector 5 too: the old boot manager does not use it, but a failed upgrade puts it back, and
  // its record tells whether an earlier run was stopped between its writes.
  std::array<uint8_t, kSectorSize> oldSector5{};
  if (const uint8_t s = trackZero.Read(kManagerFirstSector + kOldImageSectors, 1, oldSector5);
      s != kStatusOk) {
    err << "Fehler: Sektor 5 konnte nicht gelesen werden (" << GermanDiskStatus(s)
        << "). Es wurde nichts geschrieben.\n";
    return kExitFailed;
  }
  TManagerImage onDisk;
  std::copy(old.Bytes.begin(), old.Bytes.end(), onDisk.Bytes.begin());
  std::copy(oldSector5.begin(), oldSector5.end(),
            ManagerSector(onDisk, kPairingRecordSector).begin());
  if (IsHalfWritten(CheckTrackZero(mb, onDisk).State)) {
    err << "Fehler: Spur 0 ist nur halb geschrieben: ein Programm wurde zwischen seinen "
           "Schreibvorgängen beendet. Starten Sie VELDOR, es bietet an, sie vollständig zu "
           "schreiben. Es wurde nichts geschrieben.\n";
    return kExitFailed;
  }
  const bool installed = IsInstalled(old);
  if (installed) out << LastSelectionNotice(mb);
  if (installed) {
    MarkOldReleaseSlots(mb);
    if (const TPlanOutcome o = trackZero.CarryOut(SectorsPlan({{kMasterBootSector, mb.Bytes}}));
        !o.Ok()) {
      err << "Fehler: Sektor 1 konnte nicht geschrieben werden (" << GermanDiskStatus(o.Status)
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
    // One sector at a time, sector 2 with the start of the code last and sector 1 (already
    // marked, so unchanged) after it, with the record that lets a stopped upgrade be completed.
    // After a failure the sectors written of the new boot manager go back, from the failed one
    // on, so that the old boot manager is whole again.
    if (const TPlanOutcome o =
            trackZero.CarryOut(PutBackOnFailure(BothImagesPlan(mb, fresh), onDisk));
        !o.Ok()) {
      err << "Fehler: Sektor " << o.FailedSector << " konnte nicht geschrieben werden ("
          << GermanDiskStatus(o.Status) << "). ";
      std::string failed;
      for (const TPutBack& back : o.PutBack)
        if (back.Status != kStatusOk) failed += " " + std::to_string(back.Sector);
      if (failed.empty())
        err << "Der alte Bootmanager wurde wiederhergestellt; die Programmdateien sind "
               "unverändert.\n";
      else
        err << "Auch das Zurückschreiben des alten Bootmanagers schlug fehl (Sektor" << failed
            << "); die Programmdateien sind unverändert.\n";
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

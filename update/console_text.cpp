#include "update/console_text.h"

#include <cstdio>

#include "disk/sector_disk.h"

namespace veldor {
namespace {

constexpr std::string_view kPathPlaceholder = "Pfad_der_installierten_VELDOR_Programmdatei";

}  // namespace

std::string Highlighted(std::string_view text, bool bold) {
  if (!bold) return std::string(text);
  return "\x1b[1m" + std::string(text) + "\x1b[0m";
}

void PrintUsage(std::ostream& out, bool bold) {
  out << Highlighted(kUsageTitle, bold) << '\n'
      << "Fehler beim Aufruf!\n"
      << '\n'
      << "Update " << kPathPlaceholder << '\n'
      << '\n'
      << "z.B.: UPDATE C:\\TOOLS\\VELDOR.EXE\n"
      << "      UPDATE C:\\TOOLS\\VELDOR11.EXE\n"
      << '\n';
}

void PrintHelp(std::ostream& out, bool bold) {
  out << Highlighted(kUsageTitle, bold) << '\n'
      << '\n'
      << "Aufruf: update --disk DATENTRÄGER [--geometry Z,K,S] [--lock[=ART]] " << kPathPlaceholder
      << '\n'
      << '\n'
      << "Bringt einen Rechner mit einer älteren VELDOR-Version auf Version " VELDOR_RELEASE
         ": markiert die\n"
      << "belegten Einträge der Partitionstabelle in Sektor 1, ersetzt den Bootmanager in den\n"
      << "Sektoren 2 bis 5 durch den neuen und behält dabei die Einträge, und ersetzt die alte\n"
      << "Programmdatei durch \"Update." VELDOR_RELEASE_DIGITS
         "\" aus dem aktuellen Verzeichnis, die danach\n"
      << "\"VELDOR.EXE\" heißt.\n"
      << '\n'
      << "  --disk DATENTRÄGER   Abbilddatei oder Blockgerät der Festplatte (muss angegeben "
         "werden)\n"
      << "  --geometry Z,K,S     Zylinder, Köpfe und Sektoren je Spur; sonst geschätzt\n"
      << "  --lock[=ART]         wie der Datenträger vor anderen Programmen geschützt wird, die\n"
      << "                       ihn zugleich benutzen (flock wie bei util-linux, und QEMUs\n"
      << "                       Sperren): nonblock (Vorgabe) bricht ab, wenn er benutzt wird,\n"
      << "                       yes (oder --lock allein) wartet, bis er frei ist, no sperrt\n"
      << "                       nicht und prüft nicht\n"
      << "  --help               diese Hilfe\n"
      << "  --version            die Version\n";
}

void PrintVersion(std::ostream& out) {
  out << "update (VELDOR) " << VELDOR_RELEASE << '\n';
}

void PrintSuccess(std::ostream& out) {
  out << "Update erfolgreich beendet!\n"
      << "Sie dürfen die alte VELDOR-Version nun nicht mehr benutzen,\n"
      << "da Sie sonst den Bootmanager und die Partitionierung zerstören!\n"
      << '\n';
}

namespace {

std::string GermanKind(TFileKind kind) {
  switch (kind) {
    case TFileKind::Missing:
      return "nichts";
    case TFileKind::Regular:
      return "eine gewöhnliche Datei";
    case TFileKind::Directory:
      return "ein Verzeichnis";
    case TFileKind::SymbolicLink:
      return "eine symbolische Verknüpfung";
    case TFileKind::Fifo:
      return "eine FIFO (benannte Pipe)";
    case TFileKind::BlockDevice:
      return "ein Blockgerät";
    case TFileKind::CharacterDevice:
      return "ein zeichenorientiertes Gerät";
    case TFileKind::Socket:
      return "ein Socket";
    case TFileKind::Other:
      break;
  }
  return "eine besondere Datei";
}

}  // namespace

std::string GermanFileKind(const TFileLookup& lookup) {
  if (lookup.Kind != TFileKind::SymbolicLink) return GermanKind(lookup.Kind);
  return "eine symbolische Verknüpfung auf " + lookup.LinkText + " (" +
         (lookup.TargetKind == TFileKind::Missing ? std::string("die es nicht gibt")
                                                  : GermanKind(lookup.TargetKind)) +
         ")";
}

std::string GermanHolder(const TDiskHolder& holder) {
  std::string who;
  if (holder.Pid != 0)
    who = (holder.Command.empty() ? std::string("einem Programm") : holder.Command) + " (PID " +
          std::to_string(holder.Pid) + ")";
  else
    who = holder.Qemu ? "einem Programm" : "einem anderen Programm";
  if (holder.Qemu) who += ", das QEMUs Sperren auf ihm hält";
  return who;
}

std::string GermanPartitionsInUse(const std::string& disk,
                                  const std::vector<TPartitionInUse>& inUse) {
  if (inUse.empty()) return {};
  std::string text = "Warnung: " + disk + " wird benutzt: ";
  for (size_t i = 0; i < inUse.size(); ++i) {
    if (i > 0) text += ", ";
    text += inUse[i].Device + (inUse[i].MountPoint.empty()
                                   ? " dient als Auslagerungsbereich"
                                   : " ist unter " + inUse[i].MountPoint + " eingehängt");
  }
  return text +
         ". Der Kern behält seine alte Partitionstabelle, bis sie nicht mehr benutzt werden.";
}

std::string GermanDiskStatus(uint8_t status) {
  const char* meaning = "Fehler";
  switch (status) {
    case kStatusOk:
      meaning = "kein Fehler";
      break;
    case kStatusBadCommand:
      meaning = "ungültiger Befehl";
      break;
    case kStatusWriteProtected:
      meaning = "schreibgeschützt";
      break;
    case kStatusSectorNotFound:
      meaning = "Sektor nicht gefunden";
      break;
    case kStatusControllerFailure:
      meaning = "Fehler des Controllers";
      break;
    case kStatusChangedOnDisk:
      meaning = "von einem anderen Programm verändert";
      break;
    case kStatusDiskReplaced:
      meaning = "der Name des Datenträgers führt nicht mehr zu der geöffneten Datei";
      break;
    default:
      break;
  }
  char code[8];
  std::snprintf(code, sizeof code, "%02Xh", status);
  return std::string("Status ") + code + ": " + meaning;
}

}  // namespace veldor

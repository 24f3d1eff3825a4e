#include "update/console_text.h"

#include <cerrno>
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
      << "Aufruf: update --disk DATENTRÄGER [--geometry Z,K,S] [--lock[=ART]]\n"
      << "               " << kPathPlaceholder << '\n'
      << '\n'
      << "Bringt einen Rechner mit einer älteren VELDOR-Version auf Version " VELDOR_RELEASE ":\n"
      << "markiert die belegten Einträge der Partitionstabelle in Sektor 1, ersetzt den\n"
      << "Bootmanager in den Sektoren 2 bis 5 durch den neuen und behält dabei die\n"
      << "Einträge, und ersetzt die alte Programmdatei durch \"Update." VELDOR_RELEASE_DIGITS
         "\" aus dem\n"
      << "aktuellen Verzeichnis, die danach \"VELDOR.EXE\" heißt.\n"
      << '\n'
      << "  --disk DATENTRÄGER   Abbilddatei oder Blockgerät der Festplatte (muss\n"
      << "                       angegeben werden)\n"
      << "  --geometry Z,K,S     Zylinder, Köpfe und Sektoren je Spur; sonst geschätzt\n"
      << "  --lock[=ART]         wie der Datenträger vor anderen Programmen geschützt\n"
      << "                       wird, die ihn zugleich benutzen (flock wie bei\n"
      << "                       util-linux, und QEMUs Sperren): nonblock (Vorgabe)\n"
      << "                       bricht ab, wenn er benutzt wird, yes (oder --lock\n"
      << "                       allein) wartet, bis er frei ist, no sperrt nicht und\n"
      << "                       prüft nicht\n"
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

namespace {

// The system's error numbers that opening a disk meets, in German; others by their number.
std::string GermanSystemError(int number) {
  switch (number) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EACCES:
      return "Keine Berechtigung";
    case EPERM:
      return "Die Operation ist nicht erlaubt";
    case EISDIR:
      return "Ist ein Verzeichnis";
    case ENOTDIR:
      return "Ein Teil des Pfades ist kein Verzeichnis";
    case ELOOP:
      return "Zu viele Ebenen symbolischer Verknüpfungen";
    case ENAMETOOLONG:
      return "Der Dateiname ist zu lang";
    case EROFS:
      return "Das Dateisystem ist nur lesbar";
    case EBUSY:
      return "Das Gerät ist belegt";
    case EIO:
      return "Ein-/Ausgabefehler";
    case ENXIO:
    case ENODEV:
      return "Das Gerät gibt es nicht";
    case ENOMEDIUM:
      return "Kein Medium gefunden";
    case ENOMEM:
      return "Nicht genügend Speicher";
    case EINVAL:
      return "Ungültiges Argument";
    case EAGAIN:
      return "Die Ressource ist zur Zeit nicht verfügbar";
    default:
      return "Systemfehler " + std::to_string(number);
  }
}

}  // namespace

std::string GermanGeometryFault(const TGeometryCounts& c) {
  switch (CheckGeometry(c)) {
    case TGeometryFault::None:
      break;
    case TGeometryFault::NoCylinders:
      return "die Geometrie hat 0 Zylinder";
    case TGeometryFault::NoHeads:
      return "die Geometrie hat 0 Köpfe";
    case TGeometryFault::NoSectors:
      return "die Geometrie hat 0 Sektoren je Spur";
    case TGeometryFault::TooManyHeads:
      return "die Geometrie hat " + std::to_string(c.Heads) +
             " Köpfe; eine BIOS-Adresse reicht höchstens bis 256";
    case TGeometryFault::TooManySectors:
      return "die Geometrie hat " + std::to_string(c.Sectors) +
             " Sektoren je Spur; eine BIOS-Adresse reicht höchstens bis 63";
  }
  return {};
}

std::string GermanGeometryOverrun(const std::string& disk, const TGeometryCounts& c,
                                  uint64_t totalSectors) {
  const std::optional<TGeometryOverrun> o = GeometryOverrun(c, totalSectors);
  if (!o) return {};
  return "die Geometrie " + GeometryText(c) + " spricht " + std::to_string(o->Addressed) +
         " Sektoren an, der Datenträger " + disk + " hat aber nur " + std::to_string(totalSectors) +
         " (höchstens " + std::to_string(o->HeldCylinders) + " Zylinder mit " +
         std::to_string(c.Heads) + " Köpfen und " + std::to_string(c.Sectors) +
         " Sektoren je Spur)";
}

std::string GermanGeometryCut(const TGeometryCut& cut) {
  return "die Geometrie, die das Abbild angibt (" + GeometryText(cut.Recorded) +
         "), reicht über den Datenträger hinaus, der " + std::to_string(cut.HeldCylinders) +
         " Zylinder fasst; benutzt werden " + std::to_string(cut.HeldCylinders);
}

namespace {

std::string GermanFormatName(TRefusedFormat format) {
  switch (format) {
    case TRefusedFormat::None:
    case TRefusedFormat::VhdWithoutFooter:
      break;
    case TRefusedFormat::Qcow:
      return "ein qcow-Abbild";
    case TRefusedFormat::Qcow2:
      return "ein qcow2-Abbild";
    case TRefusedFormat::Qed:
      return "ein QED-Abbild";
    case TRefusedFormat::Vdi:
      return "ein VirtualBox-VDI-Abbild";
    case TRefusedFormat::VmdkSparse:
      return "ein VMDK-Abbild (dünn belegte Extent-Datei)";
    case TRefusedFormat::VmdkEsxSparse:
      return "ein VMDK-Abbild (dünn belegte ESX-Extent-Datei)";
    case TRefusedFormat::VmdkDescriptor:
      return "eine VMDK-Beschreibungsdatei (der Datenträger liegt in den Extent-Dateien, die sie "
             "nennt)";
    case TRefusedFormat::Vhdx:
      return "ein VHDX-Abbild";
    case TRefusedFormat::Parallels:
      return "ein Parallels-Abbild";
    case TRefusedFormat::BochsGrowing:
      return "ein wachsendes Bochs-Abbild";
  }
  return "ein Abbild in einem anderen Format";
}

std::string GermanRefusedFormat(TRefusedFormat format, const std::string& path) {
  if (format == TRefusedFormat::VhdWithoutFooter)
    return "er ist ein VHD-Abbild, dessen Fußzeile am Ende der Datei fehlt (die Datei ist "
           "abgeschnitten oder beschädigt); er wurde nicht verändert";
  return "er ist " + GermanFormatName(format) +
         ", kein rohes, VHD- oder HDI-Abbild; er wurde nicht verändert. Eine rohe Ansicht "
         "erhalten Sie mit qemu-img convert -O raw " +
         path + " roh.img oder mit qemu-storage-daemon und --export type=fuse";
}

std::string GermanVhdFault(const TVhdError& e) {
  const std::string value = std::to_string(e.Value);
  switch (e.Fault) {
    case TVhdFault::None:
      break;
    case TVhdFault::NotWholeSectors:
      return "ein VHD-Abbild muss aus ganzen Sektoren bestehen";
    case TVhdFault::CannotReadFooter:
      return "die Fußzeile des VHD-Abbilds lässt sich nicht lesen";
    case TVhdFault::FooterMissing:
      return "die Fußzeile des VHD-Abbilds fehlt";
    case TVhdFault::FooterChecksum:
      return "die Prüfsumme der Fußzeile des VHD-Abbilds stimmt nicht (das Abbild ist beschädigt)";
    case TVhdFault::Differencing:
      return "er ist ein differenzierendes VHD-Abbild, dessen unveränderte Sektoren im "
             "übergeordneten Abbild liegen; legen Sie mit qemu-img convert -O raw eine "
             "vollständige rohe Kopie an und benutzen Sie diese";
    case TVhdFault::UnknownDiskType:
      return "er ist ein VHD-Abbild des unbekannten Festplattentyps " + value;
    case TVhdFault::SizeNotWholeSectors:
      return "die Fußzeile des VHD-Abbilds gibt eine Größe von " + value +
             " Bytes an, die keiner ganzen Zahl von Sektoren entspricht";
    case TVhdFault::FixedCutOff:
      return "das VHD-Abbild fester Größe ist kürzer, als seine Fußzeile angibt (es ist "
             "abgeschnitten)";
    case TVhdFault::HeaderOutside:
      return "die Fußzeile des VHD-Abbilds verweist auf einen Kopfbereich des dynamischen "
             "Abbilds außerhalb der Datei";
    case TVhdFault::CannotReadHeader:
      return "der Kopfbereich des dynamischen VHD-Abbilds lässt sich nicht lesen";
    case TVhdFault::HeaderMissing:
      return "der Kopfbereich des dynamischen VHD-Abbilds fehlt";
    case TVhdFault::HeaderChecksum:
      return "die Prüfsumme des Kopfbereichs des dynamischen VHD-Abbilds stimmt nicht (das "
             "Abbild ist beschädigt)";
    case TVhdFault::HeaderVersion:
      return "der Kopfbereich des dynamischen VHD-Abbilds hat eine unbekannte Version";
    case TVhdFault::BlockSizeNotPowerOfTwo:
      return "die Blockgröße des VHD-Abbilds (" + value +
             " Bytes) entspricht keiner Zweierpotenz von Sektoren";
    case TVhdFault::TableTooSmall:
      return "die Blockzuordnungstabelle des VHD-Abbilds ist für die Größe des Abbilds zu klein";
    case TVhdFault::TableOutside:
      return "die Blockzuordnungstabelle des VHD-Abbilds liegt außerhalb der Datei";
    case TVhdFault::CannotReadTable:
      return "die Blockzuordnungstabelle des VHD-Abbilds lässt sich nicht lesen";
    case TVhdFault::BlockOutside:
      return "Block " + value + " des VHD-Abbilds liegt außerhalb der Datei";
    case TVhdFault::Overlap:
      return "Blöcke oder Tabellen des VHD-Abbilds überlappen sich (das Abbild ist beschädigt)";
  }
  return "das VHD-Abbild lässt sich nicht benutzen";
}

std::string GermanReason(const std::string& path, const TDiskOpenError& e) {
  const std::string system = e.Errno != 0 ? ": " + GermanSystemError(e.Errno) : "";
  switch (e.Problem) {
    case TDiskProblem::None:
      break;
    case TDiskProblem::CannotOpen:
      return "er lässt sich nicht öffnen" + system;
    case TDiskProblem::CannotExamine:
      return "er lässt sich nicht untersuchen" + system;
    case TDiskProblem::CannotReadSize:
      return "die Größe des Blockgeräts lässt sich nicht lesen" + system;
    case TDiskProblem::NotADiskFile:
      return "er ist weder eine Abbilddatei noch ein Blockgerät";
    case TDiskProblem::CannotUse:
      return "er lässt sich nicht benutzen" + system;
    case TDiskProblem::Empty:
      return "er ist leer";
    case TDiskProblem::InUse:
      return "er wird von " + GermanHolder(e.Holder) + " benutzt";
    case TDiskProblem::CannotLock:
      return "er lässt sich nicht sperren" + system + " (--lock=no benutzt ihn ohne Sperre)";
    case TDiskProblem::CannotRead:
      return "er lässt sich nicht lesen" + system;
    case TDiskProblem::ContainerRefused:
      return GermanRefusedFormat(e.Container, path);
    case TDiskProblem::VhdUnusable:
      return GermanVhdFault(e.Vhd);
    case TDiskProblem::SizeNotWholeSectors:
      return "seine Größe (" + std::to_string(e.Size) + " Bytes) ist kein Vielfaches von 512 Bytes";
    case TDiskProblem::CannotReadSectorOne:
      return "Sektor 1 lässt sich nicht lesen" + system;
    case TDiskProblem::UnusableGeometry:
      return "die Geometrie " + GeometryText(e.Geometry) +
             " ist unbrauchbar: " + GermanGeometryFault(e.Geometry) +
             (e.GeometryGiven ? "" : " (aus der Größe geschätzt; mit --geometry Z,K,S angeben)");
  }
  return "er lässt sich nicht benutzen";
}

}  // namespace

std::string GermanDiskOpenError(const std::string& path, const TDiskOpenError& error) {
  return "Der Datenträger lässt sich nicht benutzen: " + path + ": " + GermanReason(path, error);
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

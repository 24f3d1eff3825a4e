#include "update/upgrade_checks.h"

#include <cerrno>
#include <cstring>

#include "disk/open_files.h"
#include "trackzero/templates.h"
#include "update/console_text.h"
#include "update/program_identity.h"
#include "update/template_layout.h"
#include "update/template_search.h"

namespace veldor {
namespace {

constexpr std::string_view kNothingChanged = " Es wurde nichts verändert.\n";

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// Names that lead nowhere count as missing, as does a directory (it could not be opened under
// DOS either); the fixed messages of the tool say so.
bool CountsAsMissing(int error) {
  return error != ELOOP && error != ENOTSUP;
}

void RefuseNonRegular(TUpdateFiles& files, const std::string& path, std::ostream& err) {
  err << "Fehler: " << Quoted(path) << " ist keine gewöhnliche Datei, sondern "
      << GermanFileKind(files.LookUp(path))
      << "; das Update benutzt nur gewöhnliche Dateien. Bitte die Datei selbst angeben."
      << kNothingChanged;
}

std::string TemplateProblem(const TTemplateSearchResult& r, const std::string& path) {
  switch (r.Result) {
    case TTemplateSearch::Found:
      break;
    case TTemplateSearch::ReadError:
      return Quoted(path) + " konnte nicht gelesen werden: " + std::strerror(r.Error);
    case TTemplateSearch::NoMarker:
      return Quoted(path) + " ist keine VELDOR-Programmdatei der Version " VELDOR_RELEASE
                            ": die Kennung der Bootmanager-Vorlage fehlt";
    case TTemplateSearch::NotBootManager:
      return "In " + Quoted(path) +
             " folgt auf die Kennung der Bootmanager-Vorlage kein Bootmanager (B8h 03h 00h)";
    case TTemplateSearch::Incomplete:
      return Quoted(path) + " endet mitten in der Bootmanager-Vorlage";
    case TTemplateSearch::Damaged:
      return "Die Bootmanager-Vorlage in " + Quoted(path) +
             " ist beschädigt: sie stimmt nicht mit ihrer Prüfsumme (CRC-32) überein";
  }
  return {};
}

}  // namespace

std::optional<TManagerImage> CheckUpgradeFiles(TUpdateFiles& files, const TUpdatePaths& paths,
                                               std::ostream& out, std::ostream& err,
                                               int& exitCode) {
  exitCode = kExitFailed;
  // The files the upgrade deletes, renames or replaces are never the disk itself, whatever
  // name leads there.
  for (const std::string* path :
       {&paths.OldProgramFile, &paths.NewProgramFile, &paths.ProgramFile}) {
    if (const auto held = HeldFileAt(*path)) {
      err << "Fehler: " << Quoted(*path) << " ist der Datenträger selbst (geöffnet als "
          << Quoted(*held) << "); er wird weder gelöscht noch ersetzt. Bitte die "
          << (path == &paths.OldProgramFile ? "installierte VELDOR-Programmdatei" : "Datei")
          << " angeben." << kNothingChanged;
      return std::nullopt;
    }
  }
  int error = 0;
  {
    const auto old = files.OpenForReading(paths.OldProgramFile, error);
    if (!old && CountsAsMissing(error)) {
      out << kOldVersionMissing << '\n';
      exitCode = kExitOk;
      return std::nullopt;
    }
    if (!old) {
      RefuseNonRegular(files, paths.OldProgramFile, err);
      return std::nullopt;
    }
    // It is deleted at the end: only a program of this system may go.
    switch (IdentifyProgramFile(*old, error)) {
      case TProgramIdentity::Program:
        break;
      case TProgramIdentity::ReadError:
        err << "Fehler: " << Quoted(paths.OldProgramFile)
            << " konnte nicht gelesen werden: " << std::strerror(error) << '.' << kNothingChanged;
        return std::nullopt;
      case TProgramIdentity::NotProgram:
        err << "Fehler: " << Quoted(paths.OldProgramFile)
            << " ist keine VELDOR-Programmdatei (sie enthält keine Bootmanager-Vorlage) und "
               "wird nicht gelöscht. Bitte die installierte VELDOR-Programmdatei angeben."
            << kNothingChanged;
        return std::nullopt;
    }
  }

  const auto newFile = files.OpenForReading(paths.NewProgramFile, error);
  if (!newFile && CountsAsMissing(error)) {
    out << kNewVersionMissing << '\n';
    exitCode = kExitOk;
    return std::nullopt;
  }
  if (!newFile) {
    RefuseNonRegular(files, paths.NewProgramFile, err);
    return std::nullopt;
  }
  if (files.SameFile(paths.OldProgramFile, paths.NewProgramFile)) {
    err << "Fehler: Die alte Version " << Quoted(paths.OldProgramFile) << " und "
        << Quoted(paths.NewProgramFile) << " sind dieselbe Datei." << kNothingChanged;
    return std::nullopt;
  }
  TManagerImage fresh;
  const TTemplateSearchResult found = FindManagerTemplate(*newFile, ManagerTemplateMarker(), fresh);
  if (found.Result != TTemplateSearch::Found) {
    err << "Fehler: " << TemplateProblem(found, paths.NewProgramFile) << '.' << kNothingChanged;
    return std::nullopt;
  }
  if (const std::string problem = TemplateLayoutProblem(fresh); !problem.empty()) {
    err << "Fehler: Die Bootmanager-Vorlage in " << Quoted(paths.NewProgramFile)
        << " ist beschädigt: " << problem << '.' << kNothingChanged;
    return std::nullopt;
  }
  if (files.Exists(paths.ProgramFile) && !files.SameFile(paths.ProgramFile, paths.OldProgramFile)) {
    err << "Fehler: Es gibt schon eine andere Datei " << Quoted(paths.ProgramFile)
        << "; sie würde überschrieben." << kNothingChanged;
    return std::nullopt;
  }
  // The rename takes the new file out of its folder and puts it under the program's name; the
  // delete takes the old file out of its folder.
  for (const std::string* path :
       {&paths.NewProgramFile, &paths.ProgramFile, &paths.OldProgramFile}) {
    if (const int e = files.FolderAllowsChange(*path); e != 0) {
      err << "Fehler: Im Verzeichnis von " << Quoted(*path)
          << " können keine Dateien umbenannt oder gelöscht werden: " << std::strerror(e) << '.'
          << kNothingChanged;
      return std::nullopt;
    }
  }
  exitCode = kExitOk;
  return fresh;
}

}  // namespace veldor

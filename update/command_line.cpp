#include "update/command_line.h"

#include <vector>

#include "update/console_text.h"

namespace veldor {
namespace {

using TAction = TUpdateCommandLine::TAction;

TUpdateCommandLine Failed(std::string text) {
  TUpdateCommandLine c;
  c.Action = TAction::Error;
  c.Error = std::move(text);
  return c;
}

}  // namespace

TUpdateCommandLine ParseUpdateCommandLine(std::span<const std::string_view> args) {
  TUpdateCommandLine c;
  std::vector<std::string_view> positional;
  bool diskGiven = false;
  bool geometryGiven = false;
  bool lockGiven = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      c.Action = TAction::Help;
      return c;
    }
    if (arg == "--version") {
      c.Action = TAction::Version;
      return c;
    }
    // --disk X, --disk=X, --geometry X, --geometry=X
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // --lock alone is --lock=yes, as in util-linux; it takes no following argument.
    if (name == "--lock") {
      if (lockGiven) return Failed("Die Option --lock ist mehr als einmal angegeben");
      lockGiven = true;
      const auto mode = ParseLockMode(value.value_or("yes"));
      if (!mode)
        return Failed("Ungültige Sperrart bei --lock=" + std::string(*value) +
                      " (yes, nonblock oder no)");
      c.Lock = *mode;
      continue;
    }
    if (name != "--disk" && name != "--geometry")
      return Failed("Unbekannte Option \"" + std::string(arg) + "\" (siehe update --help)");
    if (!value) {
      if (i + 1 == args.size())
        return Failed("Die Option " + std::string(name) + " braucht einen Wert");
      value = args[++i];
    }
    if (name == "--disk") {
      if (diskGiven) return Failed("Die Option --disk ist mehr als einmal angegeben");
      if (value->empty()) return Failed("Die Option --disk braucht einen Wert");
      diskGiven = true;
      c.Disk = std::string(*value);
    } else {
      if (geometryGiven) return Failed("Die Option --geometry ist mehr als einmal angegeben");
      geometryGiven = true;
      TGeometryTextFault fault;
      const auto counts = ParseGeometryText(*value, fault);
      if (!counts)
        return Failed("Ungültige Geometrie bei --geometry Z,K,S: \"" + std::string(*value) +
                      (fault == TGeometryTextFault::NotThreeFields
                           ? "\" hat nicht die Form Z,K,S"
                           : "\" hat nicht die Form Z,K,S mit drei Dezimalzahlen"));
      if (CheckGeometry(*counts) != TGeometryFault::None)
        return Failed("Unbrauchbare Geometrie bei --geometry: " + GermanGeometryFault(*counts));
      c.Geometry = counts;
    }
  }
  if (positional.size() != 1) {
    c.Action = TAction::Usage;
    return c;
  }
  c.OldProgramFile = std::string(positional[0]);
  if (!diskGiven)
    return Failed(
        "Kein Datenträger angegeben: bitte die Festplatte mit --disk DATENTRÄGER nennen "
        "(Abbilddatei oder Blockgerät)");
  return c;
}

}  // namespace veldor

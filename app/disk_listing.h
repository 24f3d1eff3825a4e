// The listing of `veldor --list` and `--json`: the disk, both tables with the lines the main
// window shows, whether the boot manager is installed and its options. Made from the program
// state after start-up (the table model and the lines rendered from it), so it shows what the
// screen would; no terminal involved.
#pragma once

#include <cstdint>
#include <string>

#include "app/program_state.h"
#include "disk/geometry_guess.h"

namespace veldor {

// What the listing says about the disk beyond the program state.
struct TDiskFacts {
  std::string Path;
  uint64_t SizeInSectors = 0;
  bool BlockDevice = false;
  TGeometrySource GeometrySource = TGeometrySource::Given;
  // Why the geometry differs from where it came from (a VHD footer's cut to the disk), or
  // empty.
  std::string GeometryNotice;
};

// "given with --geometry", "from the VHD footer", "from the partition entries", "from the
// size of the disk".
std::string GeometrySourceText(TGeometrySource source);

// A main-window list line as the list shows it, without trailing blanks.
std::string ShownLine(const std::string& line);

// Whether the listing says that track 0 is half-written, as a program stopped between its
// writes leaves it (a "Track 0:" line, "halfwritten" in the JSON object).
bool ListsHalfWrittenTrackZero(const TProgramState& state);

// Plain text for people, names and lines in UTF-8.
std::string ListingText(const TDiskFacts& disk, const TProgramState& state);
// The same as one JSON object.
std::string ListingJson(const TDiskFacts& disk, const TProgramState& state);

}  // namespace veldor

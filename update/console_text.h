// The console texts of the upgrade tool: the usage and help texts, the fixed messages of a run,
// and BIOS status codes in German words.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include <vector>

#include "disk/disk_lock.h"
#include "disk/disk_open_error.h"
#include "disk/geometry_guess.h"
#include "disk/mounted_partitions.h"
#include "disk/user_file.h"
#include "generated/release.h"

namespace veldor {

inline constexpr std::string_view kUsageTitle = "VELDOR 1.0x -> " VELDOR_RELEASE " Update";
inline constexpr std::string_view kOldVersionMissing =
    "Konnte alte Version von VELDOR nicht finden";
inline constexpr std::string_view kNewVersionMissing =
    "Konnte Differrenzdatei UPDATE." VELDOR_RELEASE_DIGITS " nicht finden";

// High intensity as the ANSI bold attribute, for terminals only.
std::string Highlighted(std::string_view text, bool bold);

// The text shown when the call does not have exactly one argument.
void PrintUsage(std::ostream& out, bool bold);
// --help: the title, the call with its options, what the tool does.
void PrintHelp(std::ostream& out, bool bold);
void PrintVersion(std::ostream& out);
// The closing lines of a successful run.
void PrintSuccess(std::ostream& out);

// "eine FIFO (benannte Pipe)", "eine symbolische Verknüpfung auf /dev/loop0 (ein Blockgerät)".
std::string GermanFileKind(const TFileLookup& lookup);

// "flock (PID 12)", "qemu-system-i386 (PID 4711), das QEMUs Sperren auf ihm hält".
std::string GermanHolder(const TDiskHolder& holder);
// The warning about partitions of the disk that are mounted or swap; empty when there are none.
std::string GermanPartitionsInUse(const std::string& disk,
                                  const std::vector<TPartitionInUse>& inUse);

// What is wrong with counts CheckGeometry refuses: "die Geometrie hat 0 Köpfe".
std::string GermanGeometryFault(const TGeometryCounts& counts);
// Why given counts do not fit a disk of totalSectors, "die Geometrie 1000,16,63 spricht 1008000
// Sektoren an, ..."; empty when they fit.
std::string GermanGeometryOverrun(const std::string& disk, const TGeometryCounts& counts,
                                  uint64_t totalSectors);
// That the geometry an image records was cut to the cylinders the disk holds: "die Geometrie,
// die das Abbild angibt (700,4,17), reicht über den Datenträger hinaus, ...".
std::string GermanGeometryCut(const TGeometryCut& cut);
// One line: why the disk cannot be used, "Der Datenträger lässt sich nicht benutzen: ..." and
// the reason in German, also for the system's error numbers.
std::string GermanDiskOpenError(const std::string& path, const TDiskOpenError& error);
// "Status 04h: Sektor nicht gefunden".
std::string GermanDiskStatus(uint8_t status);

}  // namespace veldor

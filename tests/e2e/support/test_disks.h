// Disk images for the terminal tests, composed with the project's own track-0 code: a plain
// disk with only a boot table, and a disk with the boot manager installed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "disk/geometry.h"
#include "disk/partition_entry.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor::e2e {

// 80 cylinders, 16 heads, 63 sectors: about 39 MB, written sparse.
inline constexpr TGeometryCounts kTestGeometry{80, 16, 63};
std::string GeometryArgument(const TGeometryCounts& g = kTestGeometry);  // "80,16,63"

// An entry of the test geometry over whole cylinders first..last (cylinder 0 from head 1).
TPartitionEntry CylinderEntry(uint8_t type, int firstCylinder, int lastCylinder);

struct TTestDisk {
  TGeometryCounts Geometry = kTestGeometry;
  TMasterBoot MasterBoot;
  TManagerImage Manager;  // all zero: not installed
};

struct TNamedEntry {
  TPartitionEntry Entry;
  std::string Name;  // code page 437 bytes
};

// Sector 1 holds the boot table and the signature; sectors 2 to 5 are zero.
TTestDisk PlainDisk(const std::vector<TPartitionEntry>& bootTable);
// Track 0 as an install leaves it: the templates, the given primary entries with their names
// (byte 0 left 00h, so that Save's marking shows) and the given boot table.
TTestDisk InstalledDisk(const std::vector<TNamedEntry>& primary,
                        const std::vector<TPartitionEntry>& bootTable);

// Writes the whole image: track 0 as given, every other sector zero.
void WriteImage(const std::string& path, const TTestDisk& disk);

// Sectors 1 to 5 of an image file (2560 bytes) and their two parts.
std::vector<uint8_t> ReadTrackZeroBytes(const std::string& path);
TMasterBoot ReadMasterBoot(const std::string& path);
TManagerImage ReadManager(const std::string& path);

}  // namespace veldor::e2e

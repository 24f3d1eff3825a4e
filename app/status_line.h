// What the status line says about the disk beside its Exit item: the disk's name, its size,
// the geometry the program works with and, when it is, that the disk is read-only. It has to
// fit the room the line leaves; a long name gives way first, keeping the end of its path.
#pragma once

#include <cstdint>
#include <string>

#include "disk/geometry.h"

namespace veldor {

// "demo/disk.img  39 MB  CHS 80,16,63  read-only" (the geometry as --geometry takes it) in at
// most `width` characters (UTF-8 text; characters, not bytes, are counted); a size of 0 (not
// known) is left out. When the whole text does not fit, the name is
// shortened from its front ("..." and the end of the path, from a folder boundary where there
// is room); when even eight characters of the name do not fit, the geometry goes, then the
// size. "read-only" stays as long as it fits at all.
std::string StatusLineDiskText(const std::string& diskName, uint64_t sizeInSectors,
                               const TDriveGeometry& geometry, bool readOnly, int width);

// A disk size for people: "512 KB", "39 MB", "120 GB" (whole units, rounded down; GB from
// 10 GiB on, so that the number keeps three or four digits).
std::string DiskSizeText(uint64_t sectors);

// Keeps the end of a path in at most `width` characters: "..." followed by the rest from the
// first '/' that leaves it short enough, else by as many of the last characters as fit.
std::string ShortenedPath(const std::string& path, int width);

}  // namespace veldor

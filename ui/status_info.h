// What the status line says about the disk beside "Alt-X Exit": its name, size and geometry,
// and that it is read-only when it is.
#pragma once

#include <cstdint>
#include <string>

#include "disk/geometry.h"

namespace veldor::ui {

// "disk.img  39 MB  CHS 80,16,63  read-only", at most width characters: a long name loses its
// beginning ("..."), keeping the end of its path, then the geometry and the size give way
// (app/status_line.h).
std::wstring StatusInfo(const std::string& diskName, uint64_t sizeInSectors,
                        const TDriveGeometry& geometry, bool readOnly, int width);

}  // namespace veldor::ui

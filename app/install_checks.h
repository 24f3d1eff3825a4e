// What makes an installation unsafe on a given disk, found before anything is written.
#pragma once

#include <string>

#include "disk/geometry.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

// Why the boot manager must not be installed over this sector 1, or empty when nothing stands
// in the way: the program's own boot manager template is damaged, a GPT protective entry (the
// real partition table lies behind it and sectors 2 to 5 belong to it), or a partition that
// covers any of sectors 2 to 5 of track 0.
std::string InstallRefusal(const TDriveGeometry& g, const TMasterBoot& current);

// True when sectors 2 to 5 hold something other than zeros or a boot manager of ours, for
// instance another loader's second stage, which the saved sector 1 does not cover. What a
// stopped install or deinstall of this program left there is its own.
bool HoldsForeignData(const TManagerImage& sectors);

}  // namespace veldor

// Everything the upgrade checks before its first disk write, so that a refused run leaves the
// disk and the files as they were: no file it changes is the disk (disk/open_files.h), the old
// program file is a regular file and a program of this system, the new one a regular file
// holding a template of the whole layout, the new name is free, and the folders let the rename
// and the delete happen.
#pragma once

#include <optional>
#include <ostream>

#include "trackzero/manager_image.h"
#include "update/update_files.h"
#include "update/upgrade.h"

namespace veldor {

// The template of the new program file, or nothing after the reason was printed (the fixed
// messages of a missing file to out, every other refusal to err); exitCode then holds the
// code the run ends with.
std::optional<TManagerImage> CheckUpgradeFiles(TUpdateFiles& files, const TUpdatePaths& paths,
                                               std::ostream& out, std::ostream& err, int& exitCode);

}  // namespace veldor

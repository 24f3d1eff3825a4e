// One run of the upgrade: marks the used entries in sector 1, replaces an earlier release's
// boot manager in sectors 2 to 5 by the one in the new program file while keeping the entry
// lines, and puts the new program file in place of the old one.
#pragma once

#include <ostream>
#include <string>

#include "disk/exit_codes.h"
#include "disk/sector_disk.h"
#include "generated/release.h"
#include "update/update_files.h"

namespace veldor {

struct TUpdatePaths {
  std::string OldProgramFile;
  std::string NewProgramFile = "Update." VELDOR_RELEASE_DIGITS;
  std::string ProgramFile = "VELDOR.EXE";  // the name the new program file gets
};

// The texts of the run go to out; what failed goes to err. Returns the exit code: 0 after a
// successful run and when the old program file or the new one is missing, 1 when something
// failed. Nothing is written after a failed read, and nothing further after a failed write.
int RunUpdate(TSectorDisk& disk, TUpdateFiles& files, const TUpdatePaths& paths, std::ostream& out,
              std::ostream& err);

}  // namespace veldor

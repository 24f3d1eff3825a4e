// The file that keeps the old sector 1 of an installation, so that Deinstall can put it back.
// What lies under the name the user chose decides how it is written (disk/user_file.h): a new
// file is created, an existing regular file is replaced whole, and anything else (a symbolic
// link, a device such as a floppy, a FIFO) is used only after the user agreed to a question
// that names it.
#pragma once

#include <string>

#include "disk/user_file.h"
#include "trackzero/master_boot.h"

namespace veldor {

// The question to ask before the backup goes to `path`, or empty when none is needed (a new
// file). Warning says how it is shown: a confirmation for an existing regular file, a
// warning for everything that is not one.
struct TBackupQuestion {
  std::string Text;
  bool Warning = false;
};
TBackupQuestion BackupQuestion(const std::string& path, const TFileLookup& lookup);

// A reason not to use the name at all (a symbolic link that leads nowhere, a name that cannot
// be looked at, a name of the disk itself or of another file the program holds open), or
// empty.
std::string BackupRefusal(const std::string& path, const TFileLookup& lookup);

// The reason given for a name that leads to `held`, a file the program holds open.
std::string HeldFileRefusal(const std::string& path, const std::string& held);

// Writes the 512 bytes where the name leads, as the lookup found it, flushes them and closes
// the file. A new file is created without following a link and removed again when it cannot be
// written completely; an existing regular file (also one a symbolic link leads to) is replaced
// only once the new one is complete (written beside it, then renamed over it); anything else is
// opened without waiting (a FIFO nobody reads is an error, not a hang) and written in place,
// and must still be the object that the lookup found. Returns an empty string on success,
// else the reason of the step that failed (the operating system's wording). A name that leads
// to a file the program holds open (the disk) is refused before anything is written.
std::string SaveBootSectorFile(const std::string& path, const TMasterBoot& sector,
                               const TFileLookup& lookup);

}  // namespace veldor

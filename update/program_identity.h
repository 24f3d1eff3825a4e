// Which files are program files of this system. Every release places its boot-manager template
// in its program file behind a marker of the same form, the text of the current marker with
// the release digits at its end; a file that holds such a marker directly followed by B8h 03h
// 00h (the boot manager's first instruction) is a program of this system. The upgrade deletes
// the old program file only when it is one.
#pragma once

#include <cstddef>

#include "update/update_files.h"

namespace veldor {

enum class TProgramIdentity { Program, NotProgram, ReadError };

inline constexpr size_t kIdentityChunk = 64 * 1024;

// Reads the whole file in chunks with positioned reads; on ReadError, error holds errno.
TProgramIdentity IdentifyProgramFile(TReadableFile& file, int& error,
                                     size_t chunkSize = kIdentityChunk);

}  // namespace veldor

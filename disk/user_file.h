// Files the user names (a backup of sector 1, a program file): what lies under the name, and
// opening it without following a symbolic link and without waiting for a FIFO or a device, so
// that a name never leads somewhere the user did not see, and never hangs the program.
#pragma once

#include <cstdint>
#include <string>

namespace veldor {

enum class TFileKind {
  Missing,
  Regular,
  Directory,
  SymbolicLink,
  Fifo,
  BlockDevice,
  CharacterDevice,
  Socket,
  Other,
};

struct TFileLookup {
  TFileKind Kind = TFileKind::Missing;  // the name itself (lstat)
  // For a symbolic link: its text, and what it finally leads to (Missing when it dangles).
  std::string LinkText;
  TFileKind TargetKind = TFileKind::Missing;
  // The object the name finally leads to, so that an open can check it is the one looked at.
  uint64_t Device = 0;
  uint64_t Inode = 0;
  // Set when the lookup failed for a reason other than a missing name (errno value).
  int Error = 0;
};

TFileLookup LookUpFile(const std::string& path);

// Opens an existing regular file: O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC with the given access
// flags, then fstat. Returns the descriptor, or -1 with errno set: ELOOP for a symbolic link,
// EISDIR for a directory, ENOTSUP for anything else that is not a regular file.
int OpenRegularFile(const std::string& path, int accessFlags);

// Opens what the user agreed to use although it is not a regular file: a final symbolic link
// is followed, but the open never waits (O_NONBLOCK), and fstat must show the very object the
// lookup found (else -1 with errno ESTALE). Regular files get O_NONBLOCK cleared again.
int OpenConfirmedFile(const std::string& path, int accessFlags, const TFileLookup& confirmed);

}  // namespace veldor

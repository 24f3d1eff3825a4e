// The files this program holds open for its work (the disk), known by what they are rather
// than by name: a file that the program writes, replaces or deletes by a name the user gave
// must never be one of them, whatever name leads there (the disk's own name, a hard link, a
// symbolic link, another device node of the same disk).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace veldor {

// A regular file by its file system and inode, a block device by its device number.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool BlockDevice = false;
  uint64_t DeviceNumber = 0;  // of a block device
};

TFileIdentity IdentityOf(const struct stat& st);
bool IsSameFile(const TFileIdentity& a, const TFileIdentity& b);

// Announces a file the program holds open under a name, until ReleaseOpenFile with the same
// identity. Both are called by the owner of the open file.
void HoldOpenFile(const TFileIdentity& identity, const std::string& name);
void ReleaseOpenFile(const TFileIdentity& identity);

// The name of the held file that path leads to (following symbolic links), or nothing; also
// nothing when path leads nowhere.
std::optional<std::string> HeldFileAt(const std::string& path);
// The same for a file already open (on fd).
std::optional<std::string> HeldFileOn(int fd);

}  // namespace veldor

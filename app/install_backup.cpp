#include "app/install_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/disk_texts.h"
#include "disk/open_files.h"

namespace veldor {
namespace {

std::string Reason(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

// Writes all bytes, flushes and closes fd (closed in every case). Empty on success. A FIFO or
// a character device cannot be flushed; for them the write itself is the end.
std::string WriteAndClose(int fd, const TMasterBoot& sector, bool special) {
  const uint8_t* data = sector.Bytes.data();
  size_t left = sector.Bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error is a full device.
      if (n == 0) errno = ENOSPC;
      std::string reason = Reason("cannot write");
      ::close(fd);
      return reason;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 && !(special && (errno == EINVAL || errno == EROFS))) {
    std::string reason = Reason("cannot flush to the device");
    ::close(fd);
    return reason;
  }
  if (::close(fd) != 0) return Reason("cannot close");
  return {};
}

// Replaces the regular file at path by a complete new one: written beside it, then renamed.
std::string ReplaceRegularFile(const std::string& path, const TMasterBoot& sector) {
  std::vector<char> temp(path.begin(), path.end());
  for (char c : std::string(".XXXXXX")) temp.push_back(c);
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Reason("cannot create a file beside it");
  std::string why = WriteAndClose(fd, sector, false);
  if (why.empty() && ::rename(temp.data(), path.c_str()) != 0) why = Reason("cannot replace");
  if (!why.empty()) ::unlink(temp.data());
  return why;
}

bool IsLinkToRegularFile(const TFileLookup& l) {
  return l.Kind == TFileKind::SymbolicLink && l.TargetKind == TFileKind::Regular;
}

}  // namespace

TBackupQuestion BackupQuestion(const std::string& path, const TFileLookup& lookup) {
  switch (lookup.Kind) {
    case TFileKind::Missing:
    case TFileKind::Directory:  // refused by the write with the system's reason
      return {};
    case TFileKind::Regular:
      // It may be the backup of another disk or installation: never replaced unasked.
      return {
          "The file " + path + " exists already. Replace it with the old boot sector of this disk?",
          false};
    default:
      break;
  }
  if (IsLinkToRegularFile(lookup))
    return {path + " is " + DescribeLookup(lookup) +
                ". Replace that file with the old boot sector of this disk?",
            true};
  return {path + " is " + DescribeLookup(lookup) +
              ", not a regular file. Write the old boot sector of this disk to it?",
          true};
}

std::string HeldFileRefusal(const std::string& path, const std::string& held) {
  return path + " is the disk this program works on (opened as " + held +
         "); choose a file elsewhere for the old boot sector";
}

std::string BackupRefusal(const std::string& path, const TFileLookup& lookup) {
  if (lookup.Error != 0) return path + " cannot be examined (" + std::strerror(lookup.Error) + ")";
  // By what the name leads to, so that a link or another name of the disk is caught too.
  if (const auto held = HeldFileAt(path)) return HeldFileRefusal(path, *held);
  if (lookup.Kind == TFileKind::SymbolicLink && lookup.TargetKind == TFileKind::Missing)
    return path + " is " + DescribeLookup(lookup);
  return {};
}

std::string SaveBootSectorFile(const std::string& path, const TMasterBoot& sector,
                               const TFileLookup& lookup) {
  // Looked at again: the name may have come to lead to the disk since the question.
  if (const auto held = HeldFileAt(path)) return HeldFileRefusal(path, *held);
  if (lookup.Kind == TFileKind::Missing) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Reason("cannot create");
    std::string why = WriteAndClose(fd, sector, false);
    if (!why.empty()) ::unlink(path.c_str());
    return why;
  }
  if (lookup.Kind == TFileKind::Directory) {
    errno = EISDIR;
    return Reason("cannot open");
  }
  if (lookup.Kind == TFileKind::Regular) return ReplaceRegularFile(path, sector);
  if (IsLinkToRegularFile(lookup)) {
    // The file the link leads to is replaced, so the link keeps leading to the backup.
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr) return Reason("cannot follow the link");
    struct stat st {};
    if (::lstat(real, &st) != 0) return Reason("cannot follow the link");
    if (!S_ISREG(st.st_mode) || st.st_dev != lookup.Device || st.st_ino != lookup.Inode) {
      errno = ESTALE;
      return Reason("the file changed since it was chosen");
    }
    return ReplaceRegularFile(real, sector);
  }
  const int fd = OpenConfirmedFile(path, O_WRONLY, lookup);
  if (fd < 0) return Reason("cannot open");
  if (const auto held = HeldFileOn(fd)) {
    ::close(fd);
    return HeldFileRefusal(path, *held);
  }
  return WriteAndClose(fd, sector, true);
}

}  // namespace veldor

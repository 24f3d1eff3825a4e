/*
 * Looks up what lies under a path and opens it, either as a regular file or as an object looked up
 * before. Both opens examine the descriptor rather than the path, so the object tested is the one
 * that will be used. OpenConfirmedFile needs the device and inode that LookUpFile stored.
 */
#include "disk/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace veldor {
namespace {

TFileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::Regular;
  if (S_ISDIR(mode)) return TFileKind::Directory;
  if (S_ISLNK(mode)) return TFileKind::SymbolicLink;
  if (S_ISFIFO(mode)) return TFileKind::Fifo;
  if (S_ISBLK(mode)) return TFileKind::BlockDevice;
  if (S_ISCHR(mode)) return TFileKind::CharacterDevice;
  if (S_ISSOCK(mode)) return TFileKind::Socket;
  return TFileKind::Other;
}

std::string ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  while (true) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink does not report that it cut the text off. A result that fills the buffer may be
    // cut, so it is read again with twice the room.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
    buffer.resize(buffer.size() * 2);
  }
}

int FailWith(int fd, int error) {
  ::close(fd);
  // close may change errno, so the reason is set after it.
  errno = error;
  return -1;
}

}  // namespace

TFileLookup LookUpFile(const std::string& path) {
  TFileLookup l;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // A missing name is an ordinary answer: Kind stays Missing and Error stays 0.
    if (errno != ENOENT && errno != ENOTDIR) l.Error = errno;
    return l;
  }
  l.Kind = KindOf(st.st_mode);
  l.Device = st.st_dev;
  l.Inode = st.st_ino;
  if (l.Kind != TFileKind::SymbolicLink) return l;
  l.LinkText = ReadLink(path);
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    // lstat filled in the link's own numbers, which must not pass for those of a target.
    l.Device = l.Inode = 0;
    return l;  // a dangling link: TargetKind stays Missing
  }
  l.TargetKind = KindOf(target.st_mode);
  l.Device = target.st_dev;
  l.Inode = target.st_ino;
  return l;
}

int OpenRegularFile(const std::string& path, int accessFlags) {
  const int fd = ::open(path.c_str(), accessFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FailWith(fd, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(fd, EISDIR);
  if (!S_ISREG(st.st_mode)) return FailWith(fd, ENOTSUP);
  // Reads and writes of a regular file then behave as usual.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return FailWith(fd, errno);
  return fd;
}

int OpenConfirmedFile(const std::string& path, int accessFlags, const TFileLookup& confirmed) {
  const int fd = ::open(path.c_str(), accessFlags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FailWith(fd, errno);
  // Inode numbers are unique only within one file system, so the device has to match as well.
  if (st.st_dev != confirmed.Device || st.st_ino != confirmed.Inode) return FailWith(fd, ESTALE);
  // Other kinds keep O_NONBLOCK, so a later read or write on them can fail with EAGAIN.
  if (S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    return FailWith(fd, errno);
  return fd;
}

}  // namespace veldor

#include "app/install_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace veldor {
namespace {

std::string Reason(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

// Writes all bytes, flushes and closes fd (closed in every case). Empty on success.
std::string WriteAndClose(int fd, const TMasterBoot& sector) {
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
  if (::fsync(fd) != 0) {
    std::string reason = Reason("cannot flush to the device");
    ::close(fd);
    return reason;
  }
  if (::close(fd) != 0) return Reason("cannot close");
  return {};
}

}  // namespace

TBackupTarget BackupTargetOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TBackupTarget::Nothing;
  return S_ISREG(st.st_mode) ? TBackupTarget::RegularFile : TBackupTarget::Other;
}

std::string SaveBootSectorFile(const std::string& path, const TMasterBoot& sector) {
  switch (BackupTargetOf(path)) {
    case TBackupTarget::Nothing: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return Reason("cannot create");
      std::string why = WriteAndClose(fd, sector);
      if (!why.empty()) ::unlink(path.c_str());
      return why;
    }
    case TBackupTarget::RegularFile: {
      std::vector<char> temp(path.begin(), path.end());
      for (char c : std::string(".XXXXXX")) temp.push_back(c);
      temp.push_back('\0');
      const int fd = ::mkstemp(temp.data());
      if (fd < 0) return Reason("cannot create a file beside it");
      std::string why = WriteAndClose(fd, sector);
      if (why.empty() && ::rename(temp.data(), path.c_str()) != 0) why = Reason("cannot replace");
      if (!why.empty()) ::unlink(temp.data());
      return why;
    }
    case TBackupTarget::Other:
      break;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Reason("cannot open");
  return WriteAndClose(fd, sector);
}

}  // namespace veldor

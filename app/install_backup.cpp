#include "app/install_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veldor {
namespace {

std::string Reason(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

std::string SaveBootSectorFile(const std::string& path, const TMasterBoot& sector) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Reason("cannot create");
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

}  // namespace veldor

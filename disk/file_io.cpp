#include "disk/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace veldor {
namespace {

template <typename TByte, typename TCall>
bool TransferFully(int fd, TByte* data, size_t size, uint64_t offset, TCall call) {
  while (size > 0) {
    const ssize_t n = call(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool ReadFully(int fd, uint8_t* data, size_t size, uint64_t offset) {
  return TransferFully(fd, data, size, offset, ::pread);
}

bool WriteFully(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  return TransferFully(fd, data, size, offset, ::pwrite);
}

}  // namespace veldor

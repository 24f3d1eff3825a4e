// Positioned transfers on a file descriptor that move exactly the bytes asked for, resuming
// after short transfers and interruptions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldor {

// False on an error or when the file ends first.
bool ReadFully(int fd, uint8_t* data, size_t size, uint64_t offset);
bool WriteFully(int fd, const uint8_t* data, size_t size, uint64_t offset);

}  // namespace veldor

// Where the benchmarks find cfdisk, which they run beside veldor.
#pragma once

#include <unistd.h>

#include <string>

namespace veldor::e2e {

// cfdisk lives in /usr/sbin or /sbin, which a user's PATH may lack.
inline std::string FindCfdisk() {
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/cfdisk";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "cfdisk";
}

}  // namespace veldor::e2e

#include "tests/support/loop_device.h"

#include <cstdio>

namespace veldor::testing {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TLoopDevice::TLoopDevice(const std::string& image, const std::string& options) {
  path_ =
      Shell("losetup -f --show " + (options.empty() ? "" : options + " ") + image + " 2>/dev/null");
  attached_ = path_.rfind("/dev/loop", 0) == 0;
}

TLoopDevice::~TLoopDevice() {
  Detach();
}

void TLoopDevice::Detach() {
  if (attached_) Shell("losetup -d " + path_);
  attached_ = false;
}

}  // namespace veldor::testing

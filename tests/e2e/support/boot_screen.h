// What the tests that boot a disk in QEMU look for on the machine's text screen.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace veldor::e2e {

// The rows of the text screen, as QemuMachine::Screen gives them.
using TScreen = std::vector<std::string>;

// What the boot sector of a partition that mkfs.fat formatted shows when it runs.
inline const std::string kFatBootMessage = "This is not a bootable disk";

inline int RowsWith(const TScreen& screen, const std::string& text) {
  return static_cast<int>(std::count_if(screen.begin(), screen.end(), [&](const std::string& r) {
    return r.find(text) != std::string::npos;
  }));
}

inline bool ScreenHas(const TScreen& screen, const std::string& text) {
  return RowsWith(screen, text) > 0;
}

}  // namespace veldor::e2e

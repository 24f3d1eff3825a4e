// The other programs an end-to-end test runs, found before it starts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"

namespace veldor::e2e {

// The full paths of `names` in their order, appended to tools. Where one is not installed the
// test is skipped with its name (call from SetUp; the test body then does not run).
inline void FindRequiredTools(std::initializer_list<const char*> names,
                              std::vector<std::string>& tools) {
  for (const char* name : names) {
    const std::optional<std::string> path = FindProgram(name);
    if (!path) GTEST_SKIP() << name << " is not installed (scripts/install-deps installs it)";
    tools.push_back(*path);
  }
}

}  // namespace veldor::e2e

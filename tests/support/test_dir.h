// A scratch directory for the running test, for fixtures that make image files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace veldor::testing {

// A fresh directory under the temporary directory named `prefix`, the process id and the
// running test's name, so that tests run at the same time never share one.
inline std::filesystem::path MakeTestDir(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix + "-" + std::to_string(getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  return dir;
}

// Removes the directory with everything in it, also when a test took its permissions away.
inline void RemoveTestDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir, ec);
}

}  // namespace veldor::testing

// Scratch directories for tests that make files: made fresh with mkdtemp (never one a test
// before left behind, never shared by tests running at the same time) and removed with
// everything in them.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace veldor::testing {

// A fresh directory under the temporary directory whose name starts with prefix. Others may
// enter and read it (mkdtemp makes it the owner's alone), for the tests that run a step as an
// unprivileged user.
inline std::filesystem::path MakeFreshDir(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a scratch directory " + pattern);
  fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  return pattern;
}

// Removes the directory with everything in it, also when a test took its permissions away.
inline void RemoveTestDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir, ec);
}

// A fresh directory named for `prefix` and the running test, for fixtures that set it up and
// remove it with RemoveTestDir.
inline std::filesystem::path MakeTestDir(const std::string& prefix) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test == nullptr ? prefix : prefix + "-" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised tests are named "Name/0"
  return MakeFreshDir(name);
}

// A fresh directory for as long as the object lives.
class TTestDir {
 public:
  explicit TTestDir(const std::string& prefix = "veldor-tmp") : path_(MakeFreshDir(prefix)) {}
  ~TTestDir() { RemoveTestDir(path_); }
  TTestDir(const TTestDir&) = delete;
  TTestDir& operator=(const TTestDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace veldor::testing

#include "tests/support/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace veldor::testing {
namespace {

using namespace std::chrono_literals;

// Whether /proc/locks holds a line of the kind on the file ending with range.
bool LockShown(const std::string& path, const std::string& kind, const std::string& range) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find(kind) != std::string::npos && line.find(inode) != std::string::npos &&
        line.ends_with(range))
      return true;
  return false;
}

template <typename TCondition>
bool WaitFor(TCondition condition) {
  for (int i = 0; i < 250; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

}  // namespace

TBackground::TBackground(const std::vector<std::string>& argv, const std::string& errPath) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                   errPath.empty() ? "/dev/null" : errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

TBackground::~TBackground() {
  Stop();
}

int TBackground::Stop() {
  if (pid_ == 0) return status_;
  if (!exited_) ::kill(-pid_, SIGKILL);
  Reap(true);
  return status_;
}

bool TBackground::EndsWithin(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (Reap(false)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool TBackground::Reap(bool wait) {
  if (exited_) return true;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  if (r != pid_) return false;
  exited_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool WaitForLock(const std::string& path, const std::string& kind, const std::string& range) {
  return WaitFor([&] { return LockShown(path, kind, range); });
}

bool WaitForNoLock(const std::string& path, const std::string& kind) {
  return WaitFor([&] { return !LockShown(path, kind, ""); });
}

}  // namespace veldor::testing

#include "tests/support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace veldor::testing {
namespace {

bool NobodyIds(uid_t& uid, gid_t& gid) {
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) return false;
  uid = pw->pw_uid;
  gid = pw->pw_gid;
  return true;
}

bool Chown(const std::filesystem::path& p, uid_t uid, gid_t gid, std::string& error) {
  if (::lchown(p.c_str(), uid, gid) == 0) return true;
  error = "chown " + p.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool RunningAsRoot() {
  return ::geteuid() == 0;
}

bool BecomeUnprivilegedUser() {
  if (!RunningAsRoot()) return true;
  uid_t uid = 0;
  gid_t gid = 0;
  if (!NobodyIds(uid, gid)) return false;
  // The order matters: groups and group while still root, the user last.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
      ::setresuid(uid, uid, uid) != 0)
    return false;
  return ::geteuid() == uid && ::getegid() == gid;
}

bool HandToUnprivilegedUser(const std::string& path, std::string& error) {
  if (!RunningAsRoot()) return true;
  uid_t uid = 0;
  gid_t gid = 0;
  if (!NobodyIds(uid, gid)) {
    error = "there is no user nobody";
    return false;
  }
  namespace fs = std::filesystem;
  if (!Chown(path, uid, gid, error)) return false;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return true;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (!Chown(it->path(), uid, gid, error)) return false;
  if (ec) error = path + ": " + ec.message();
  return !ec;
}

std::string ProgramForUnprivilegedUser(const std::string& program, const std::string& folder,
                                       std::string& error) {
  if (!RunningAsRoot()) return program;
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(folder) / fs::path(program).filename();
  std::error_code ec;
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec);
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  if (!ec) fs::permissions(copy, open, ec);
  if (!ec) fs::permissions(folder, open, ec);
  if (ec) {
    error = "copy of " + program + " to " + copy.string() + ": " + ec.message();
    return {};
  }
  return copy.string();
}

std::string UnreachableForUnprivilegedUser(const std::string& path) {
  if (!RunningAsRoot()) return {};
  // F_OK checks the search permission of every folder on the way, as the user the child became.
  const int result = RunAsUnprivilegedUser([&] {
    if (::access(path.c_str(), F_OK) == 0) return 0;
    return errno < kCouldNotDropPrivileges ? errno : EIO;
  });
  if (result == 0) return {};
  if (result == kCouldNotDropPrivileges) return "could not become the user nobody";
  if (result < 0) return "the check as nobody did not end normally";
  return "nobody cannot reach " + path + ": " + std::strerror(result);
}

int RunAsUnprivilegedUser(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!BecomeUnprivilegedUser()) ::_exit(kCouldNotDropPrivileges);
    ::_exit(fn());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace veldor::testing

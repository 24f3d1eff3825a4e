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

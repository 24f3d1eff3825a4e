#include "disk/disk_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace veldor {
namespace {

// QEMU's image locks: byte 100 + i while it uses permission i, byte 200 + i while it does not
// let others have permission i. Permission 0 is reading consistent data, 1 is writing.
constexpr off_t kUsedBase = 100;
constexpr off_t kUnsharedBase = 200;
constexpr off_t kPermissionBits = 8;  // QEMU knows five; the rest are room
constexpr off_t kConsistentRead = 0;
constexpr off_t kWrite = 1;

constexpr auto kPollInterval = std::chrono::milliseconds(500);

int SetOfdLock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &fl);
}

// True when another open file description holds a lock that would conflict with a write lock
// on the bytes.
bool OfdLocked(int fd, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no OFD locks on this system
  return fl.l_type != F_UNLCK;
}

// A writer may share the disk with nobody who uses QEMU's locks; a reader only with other
// readers: nobody may hold the write permission or refuse to share consistent reading.
bool QemuHolds(int fd, bool writing) {
  if (writing) return OfdLocked(fd, kUsedBase, kUnsharedBase + kPermissionBits - kUsedBase);
  return OfdLocked(fd, kUsedBase + kWrite, 1) || OfdLocked(fd, kUnsharedBase + kConsistentRead, 1);
}

// Takes QEMU's locks the way QEMU itself does for the permissions this program uses: consistent
// reads, writes when writing, and never shares writing. A QEMU started later sees them and
// refuses the image. Systems without OFD locks are left without them.
void TakeQemuLocks(int fd, bool writing) {
  SetOfdLock(fd, F_RDLCK, kUsedBase + kConsistentRead, 1);
  if (writing) SetOfdLock(fd, F_RDLCK, kUsedBase + kWrite, 1);
  SetOfdLock(fd, F_RDLCK, kUnsharedBase + kWrite, 1);
}

std::string CommandOf(int pid) {
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string first;
  std::getline(cmdline, first, '\0');
  if (!first.empty()) {
    const size_t slash = first.rfind('/');
    return slash == std::string::npos ? first : first.substr(slash + 1);
  }
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// One "lock:" line of an fdinfo file, e.g. "lock:\t1: OFDLCK ADVISORY READ -1 fe:00:42 100 101":
// whether it is of the kind asked for and lies on the file dev:ino.
bool LockLineMatches(const std::string& line, bool qemu, unsigned major, unsigned minor,
                     uint64_t inode) {
  if (line.rfind("lock:", 0) != 0) return false;
  if (line.find(qemu ? "OFDLCK" : "FLOCK") == std::string::npos) return false;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    unsigned ma = 0, mi = 0;
    uint64_t ino = 0;
    char tail = 0;
    if (std::sscanf(word.c_str(), "%x:%x:%" SCNu64 "%c", &ma, &mi, &ino, &tail) == 3)
      return ma == major && mi == minor && ino == inode;
  }
  return false;
}

bool IsNumber(const char* s) {
  if (*s == '\0') return false;
  for (; *s != '\0'; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

}  // namespace

std::optional<TLockMode> ParseLockMode(std::string_view text) {
  if (text == "nonblock") return TLockMode::NonBlocking;
  if (text == "yes" || text == "1") return TLockMode::Wait;
  if (text == "no" || text == "0") return TLockMode::None;
  return std::nullopt;
}

TDiskHolder FindHolder(int fd, bool qemu) {
  TDiskHolder holder;
  holder.Qemu = qemu;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return holder;
  const unsigned ma = ::major(st.st_dev), mi = ::minor(st.st_dev);
  const int self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return holder;
  while (const dirent* p = ::readdir(proc)) {
    if (!IsNumber(p->d_name) || std::atoi(p->d_name) == self) continue;
    const std::string fdinfo = std::string("/proc/") + p->d_name + "/fdinfo";
    DIR* fds = ::opendir(fdinfo.c_str());
    if (fds == nullptr) continue;
    bool found = false;
    while (const dirent* f = ::readdir(fds)) {
      if (!IsNumber(f->d_name)) continue;
      std::ifstream info(fdinfo + "/" + f->d_name);
      for (std::string line; !found && std::getline(info, line);)
        found = LockLineMatches(line, qemu, ma, mi, st.st_ino);
      if (found) break;
    }
    ::closedir(fds);
    if (found) {
      holder.Pid = std::atoi(p->d_name);
      holder.Command = CommandOf(holder.Pid);
      break;
    }
  }
  ::closedir(proc);
  return holder;
}

TLockResult LockDisk(int fd, bool writing, const TLockRequest& request, TDiskHolder& holder) {
  if (request.Mode == TLockMode::None) return TLockResult::Locked;
  const int kind = writing ? LOCK_EX : LOCK_SH;
  bool toldWaiting = false;
  const auto tellWaiting = [&] {
    if (!toldWaiting && request.Waiting) request.Waiting(holder);
    toldWaiting = true;
  };
  if (::flock(fd, kind | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return TLockResult::Failed;
    holder = FindHolder(fd, false);
    if (request.Mode != TLockMode::Wait) return TLockResult::InUse;
    tellWaiting();
    if (::flock(fd, kind) != 0) return TLockResult::Failed;
  }
  TakeQemuLocks(fd, writing);
  while (QemuHolds(fd, writing)) {
    holder = FindHolder(fd, true);
    if (request.Mode != TLockMode::Wait) return TLockResult::InUse;
    tellWaiting();
    std::this_thread::sleep_for(kPollInterval);
  }
  return TLockResult::Locked;
}

}  // namespace veldor

#include "disk/open_files.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace veldor {
namespace {

// The program works on one disk at a time, so a short list does.
std::vector<std::pair<TFileIdentity, std::string>>& Held() {
  static std::vector<std::pair<TFileIdentity, std::string>> held;
  return held;
}

std::optional<std::string> HeldAs(const TFileIdentity& identity) {
  for (const auto& [held, name] : Held())
    if (IsSameFile(held, identity)) return name;
  return std::nullopt;
}

}  // namespace

TFileIdentity IdentityOf(const struct stat& st) {
  TFileIdentity id;
  id.Device = st.st_dev;
  id.Inode = st.st_ino;
  id.BlockDevice = S_ISBLK(st.st_mode);
  if (id.BlockDevice) id.DeviceNumber = st.st_rdev;
  return id;
}

bool IsSameFile(const TFileIdentity& a, const TFileIdentity& b) {
  // Two nodes of one block device (/dev/sdb and a copy made by mknod) are the same disk.
  if (a.BlockDevice || b.BlockDevice)
    return a.BlockDevice && b.BlockDevice && a.DeviceNumber == b.DeviceNumber;
  return a.Device == b.Device && a.Inode == b.Inode;
}

void HoldOpenFile(const TFileIdentity& identity, const std::string& name) {
  Held().emplace_back(identity, name);
}

void ReleaseOpenFile(const TFileIdentity& identity) {
  auto& held = Held();
  const auto it = std::find_if(held.begin(), held.end(),
                               [&](const auto& h) { return IsSameFile(h.first, identity); });
  if (it != held.end()) held.erase(it);
}

std::optional<std::string> HeldFileAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return HeldAs(IdentityOf(st));
}

std::optional<std::string> HeldFileOn(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return HeldAs(IdentityOf(st));
}

}  // namespace veldor

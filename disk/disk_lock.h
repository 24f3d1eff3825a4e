// Exclusive use of a disk. A program that writes a disk takes an exclusive BSD lock (flock) on
// the whole disk, the convention util-linux's partitioners and udev follow; one that only reads
// takes a shared one. QEMU does not use flock: it keeps open file description locks on bytes
// 100 and up (the permissions it uses) and 200 and up (those it does not share) of an image it
// runs. Both are checked, and this program puts QEMU's kind of locks on the disk too, so that
// a QEMU started on the disk meanwhile refuses it instead of writing alongside.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldor {

// --lock=MODE, util-linux's words: nonblock (the default here: refuse a disk in use), yes or 1
// (wait until it is free), no or 0 (take no lock and look for none).
enum class TLockMode { NonBlocking, Wait, None };
std::optional<TLockMode> ParseLockMode(std::string_view text);

// Who holds a disk, as far as /proc tells.
struct TDiskHolder {
  bool Qemu = false;  // holds QEMU's image locks (else the flock)
  int Pid = 0;        // 0 when not found
  std::string Command;
};

struct TLockRequest {
  TLockMode Mode = TLockMode::NonBlocking;
  // Called once when the mode is Wait and the disk is in use, before waiting.
  std::function<void(const TDiskHolder&)> Waiting;
  // Set when the disk is refused because another program holds it.
  std::optional<TDiskHolder>* Holder = nullptr;
};

enum class TLockResult { Locked, InUse, Failed };

// Locks the disk open on fd (writing: whether fd may write). On InUse, holder says who holds
// it; on Failed, errno says why. The locks end when fd is closed.
TLockResult LockDisk(int fd, bool writing, const TLockRequest& request, TDiskHolder& holder);

// The processes' locks on the file of fd: the first other process that has fd's file open with
// a lock of the given kind, read from /proc/*/fdinfo.
TDiskHolder FindHolder(int fd, bool qemu);

}  // namespace veldor

#include "app/disk_texts.h"

#include <cstring>

namespace veldor {
namespace {

std::string SystemReason(const std::string& path, const char* what, int errorNumber) {
  return path + ": " + what + ": " + std::strerror(errorNumber);
}

}  // namespace

std::string DescribeHolder(const TDiskHolder& holder) {
  std::string who;
  if (holder.Pid != 0)
    who = (holder.Command.empty() ? std::string("a program") : holder.Command) + " (pid " +
          std::to_string(holder.Pid) + ")";
  else
    who = holder.Qemu ? "a program" : "another program";
  if (holder.Qemu) who += ", which holds QEMU's image locks on it";
  return who;
}

std::string DiskOpenErrorText(const std::string& path, const TDiskOpenError& e) {
  switch (e.Problem) {
    case TDiskProblem::None:
      break;
    case TDiskProblem::CannotOpen:
      return SystemReason(path, "cannot open the disk", e.Errno);
    case TDiskProblem::CannotExamine:
      return SystemReason(path, "cannot examine the disk", e.Errno);
    case TDiskProblem::CannotReadSize:
      return SystemReason(path, "cannot read the size of the block device", e.Errno);
    case TDiskProblem::NotADiskFile:
      return path + ": not a disk image file or a block device";
    case TDiskProblem::CannotUse:
      return SystemReason(path, "cannot use the disk", e.Errno);
    case TDiskProblem::Empty:
      return path + ": the disk is empty";
    case TDiskProblem::InUse:
      return path + ": the disk is in use by " + DescribeHolder(e.Holder) +
             "; nothing was read or written (end that program first, or give --lock=no)";
    case TDiskProblem::CannotLock:
      return SystemReason(path, "cannot lock the disk", e.Errno) +
             " (--lock=no uses it without a lock)";
    case TDiskProblem::CannotRead:
      return SystemReason(path, "cannot read the disk", e.Errno);
    case TDiskProblem::ContainerRefused:
    case TDiskProblem::VhdUnusable:
      return path + ": " + e.Detail;
    case TDiskProblem::SizeNotWholeSectors:
      return path + ": the size (" + std::to_string(e.Size) +
             " bytes) is not a multiple of 512 bytes";
    case TDiskProblem::CannotReadSectorOne:
      return SystemReason(path, "cannot read sector 1", e.Errno);
    case TDiskProblem::UnusableGeometry:
      return path + ": " + e.Detail +
             (e.GeometryGiven ? "" : " (guessed from the size; give one with --geometry C,H,S)");
  }
  return path + ": cannot be used";
}

}  // namespace veldor

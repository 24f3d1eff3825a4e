// Whether a block device is in use by the system itself: a file system of it (of one of its
// partitions, or of the whole device) is mounted, or it serves as swap. Changing the partition
// table under a mounted file system is what partitioners warn about; the kernel keeps its own
// copy of the table until the partitions are no longer in use.
#pragma once

#include <string>
#include <vector>

namespace veldor {

struct TPartitionInUse {
  std::string Device;      // "/dev/loop0p1"
  std::string MountPoint;  // "/mnt/data"; empty for swap
};

// Nothing for a path that is not a block device. Reads sysfs, /proc/self/mountinfo and
// /proc/swaps; what cannot be read counts as not in use.
std::vector<TPartitionInUse> PartitionsInUse(const std::string& devicePath);

}  // namespace veldor

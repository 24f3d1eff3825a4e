// The two modes of the partition overview dialog: Add carves new primary entries out of free
// areas, Dummy covers tagged runs of areas with dummy entries in the boot table.
#pragma once

namespace veldor {

enum class TPartitionMode { Add, Dummy };

}  // namespace veldor

// ImageDisk::Open for the tests of what a user reads: a failure comes back as veldor's one
// line (app/disk_texts.h), made from the value the disk layer gives.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/disk_texts.h"
#include "disk/image_disk.h"

namespace veldor::testing {

inline std::unique_ptr<ImageDisk> OpenDisk(
    const std::string& path, const std::optional<TGeometryCounts>& geometry, std::string& error,
    ImageDisk::TAccess access = ImageDisk::TAccess::ReadWriteIfPermitted,
    const TLockRequest& lock = {}) {
  TDiskOpenError problem;
  auto disk = ImageDisk::Open(path, geometry, problem, access, lock);
  error = disk ? "" : DiskOpenErrorText(path, problem);
  return disk;
}

}  // namespace veldor::testing

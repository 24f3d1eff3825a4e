// Why a disk could not be opened, as a value with what each program needs to say it: veldor
// says it in English (app/disk_texts.h), the upgrade tool in German (update/console_text.h).
#pragma once

#include <cstdint>

#include "disk/container_format.h"
#include "disk/disk_lock.h"
#include "disk/geometry.h"
#include "disk/vhd_image.h"

namespace veldor {

enum class TDiskProblem {
  None,
  CannotOpen,      // Errno
  CannotExamine,   // Errno
  CannotReadSize,  // Errno: the size of a block device
  NotADiskFile,    // neither a regular file nor a block device
  CannotUse,       // Errno: the descriptor cannot be made blocking
  Empty,
  InUse,                // Holder
  CannotLock,           // Errno
  CannotRead,           // Errno: the first bytes or the last sector
  ContainerRefused,     // Container: the format found
  SizeNotWholeSectors,  // Size
  VhdUnusable,          // Vhd: what is wrong with the VHD image
  CannotReadSectorOne,  // Errno
  UnusableGeometry,     // Geometry, GeometryFault, GeometryGiven
};

struct TDiskOpenError {
  TDiskProblem Problem = TDiskProblem::None;
  int Errno = 0;
  uint64_t Size = 0;
  TDiskHolder Holder;
  TGeometryCounts Geometry;
  TGeometryFault GeometryFault = TGeometryFault::None;
  bool GeometryGiven = false;
  TRefusedFormat Container = TRefusedFormat::None;
  TVhdError Vhd;
};

}  // namespace veldor

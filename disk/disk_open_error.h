// Why a disk could not be opened, as a value with what each program needs to say it: veldor
// says it in English (app/disk_texts.h), the upgrade tool in German (update/console_text.h).
#pragma once

#include <cstdint>
#include <string>

#include "disk/disk_lock.h"
#include "disk/geometry.h"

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
  ContainerRefused,     // Detail: the format found and how to get a raw view
  SizeNotWholeSectors,  // Size
  VhdUnusable,          // Detail: what is wrong with the VHD image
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
  // The English line of the check that refused the disk. The modules below the programs that
  // say more than a value (the container check, the VHD reader) give it so.
  std::string Detail;
};

}  // namespace veldor

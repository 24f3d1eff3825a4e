// veldor's English for what the layers below report as values: why a disk cannot be opened, who
// holds it, BIOS status codes, the outcome of a track-0 transfer and what kind of file a name
// leads to. The upgrade tool says the same in German (update/console_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk/disk_lock.h"
#include "disk/disk_open_error.h"
#include "disk/geometry_guess.h"
#include "disk/mounted_partitions.h"
#include "disk/user_file.h"
#include "trackzero/track_zero.h"

namespace veldor {

// "qemu-system-i386 (pid 4711), which holds QEMU's image locks on it"; "flock (pid 12)";
// "another program".
std::string DescribeHolder(const TDiskHolder& holder);

// One line, starting with the disk's name: "disk.img: the disk is empty".
std::string DiskOpenErrorText(const std::string& path, const TDiskOpenError& error);

// "this is a qcow2 image, not a raw, VHD or HDI disk image; ..." with the advice how to get a raw
// view of the file at path.
std::string RefusedFormatText(TRefusedFormat format, const std::string& path);
// "the checksum of the VHD footer is wrong (the image is damaged)" and the like.
std::string VhdFaultText(const TVhdError& error);

// Empty when CheckGeometry accepts the counts, else a sentence saying what is wrong with them.
std::string GeometryProblem(const TGeometryCounts& counts);
// Empty when a disk of totalSectors holds every sector the counts address, else a sentence
// saying how far they reach beyond it.
std::string CapacityProblem(const TGeometryCounts& counts, uint64_t totalSectors);
// "the geometry the image records (603,4,17) reaches beyond the disk, which holds 600
// cylinders; using 600".
std::string GeometryCutText(const TGeometryCut& cut);
// Why text is no "C,H,S", as ParseGeometryText found.
std::string GeometryTextProblem(std::string_view text, TGeometryTextFault fault);

// "04h (sector not found)" and the like, for messages.
std::string DiskStatusText(uint8_t status);

// "sector 1: 04h (sector not found)" and the like; empty when everything went well.
std::string TrackZeroStatusText(const TTrackZeroStatus& status);

// Why the kernel still holds the old partition table of the block device at path after a
// write: "the kernel could not reread the partition table of /dev/sdb (Device or resource
// busy); it takes effect after a reboot". Empty for 0 (it reread it).
std::string KernelRereadText(const std::string& path, int error);

// "/dev/loop0 is in use: /dev/loop0p1 is mounted on /mnt/data. ..."; empty when nothing is in
// use.
std::string PartitionsInUseNotice(const std::string& devicePath,
                                  const std::vector<TPartitionInUse>& inUse);

// "a FIFO", "a block device", "a symbolic link to /dev/loop0 (a block device)".
std::string DescribeFileKind(TFileKind kind);
std::string DescribeLookup(const TFileLookup& lookup);

}  // namespace veldor

#include "tests/e2e/support/test_disks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

constexpr size_t kTrackZeroBytes = 5 * 512;

}  // namespace

std::string GeometryArgument(const TGeometryCounts& g) {
  return std::to_string(g.Cylinders) + "," + std::to_string(g.Heads) + "," +
         std::to_string(g.Sectors);
}

TPartitionEntry CylinderEntry(uint8_t type, int firstCylinder, int lastCylinder) {
  const TDriveGeometry g = GeometryFromCounts(kTestGeometry);
  const int32_t perCylinder = (g.MaxHead + 1) * g.SectorsPerTrack;
  const int32_t first = firstCylinder == 0 ? g.SectorsPerTrack : firstCylinder * perCylinder;
  const int32_t last = (lastCylinder + 1) * perCylinder - 1;
  TPartitionEntry e;
  e.SysType = type;
  SetEntryRange(g, e, first, last);
  return e;
}

TTestDisk PlainDisk(const std::vector<TPartitionEntry>& bootTable) {
  TTestDisk d;
  // A few loader bytes of some other program, so that sector 1 is not blank.
  d.MasterBoot.Bytes[0] = 0xFA;
  d.MasterBoot.Bytes[1] = 0x33;
  d.MasterBoot.Bytes[2] = 0xC0;
  for (size_t i = 0; i < bootTable.size() && i < kBootSlots; ++i)
    d.MasterBoot.SetBootSlot(static_cast<int>(i) + 1, bootTable[i]);
  d.MasterBoot.Bytes[mbr_offset::kSignature] = 0x55;
  d.MasterBoot.Bytes[mbr_offset::kSignature + 1] = 0xAA;
  return d;
}

TTestDisk InstalledDisk(const std::vector<TNamedEntry>& primary,
                        const std::vector<TPartitionEntry>& bootTable) {
  const TTestDisk plain = PlainDisk(bootTable);
  TTestDisk d;
  ComposeMasterBoot(plain.MasterBoot, d.MasterBoot);
  for (size_t i = 0; i < primary.size() && i < kPrimarySlots; ++i)
    d.MasterBoot.SetPrimarySlot(static_cast<int>(i) + 1, primary[i].Entry);
  ComposeManagerImage(d.MasterBoot, d.Manager);
  for (size_t i = 0; i < primary.size() && i < kPrimarySlots; ++i)
    SetEntryName(d.Manager, static_cast<int>(i) + 1, primary[i].Name);
  return d;
}

void WriteImage(const std::string& path, const TTestDisk& disk) {
  const uint64_t size =
      uint64_t{disk.Geometry.Cylinders} * disk.Geometry.Heads * disk.Geometry.Sectors * 512;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  std::vector<uint8_t> track0(kTrackZeroBytes);
  std::copy(disk.MasterBoot.Bytes.begin(), disk.MasterBoot.Bytes.end(), track0.begin());
  std::copy(disk.Manager.Bytes.begin(), disk.Manager.Bytes.end(), track0.begin() + 512);
  const bool ok =
      ::pwrite(fd, track0.data(), track0.size(), 0) == static_cast<ssize_t>(track0.size()) &&
      ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadTrackZeroBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes(kTrackZeroBytes);
  const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
  ::close(fd);
  if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short read of " + path);
  return bytes;
}

TMasterBoot ReadMasterBoot(const std::string& path) {
  const auto bytes = ReadTrackZeroBytes(path);
  TMasterBoot mb;
  std::copy_n(bytes.begin(), mb.Bytes.size(), mb.Bytes.begin());
  return mb;
}

TManagerImage ReadManager(const std::string& path) {
  const auto bytes = ReadTrackZeroBytes(path);
  TManagerImage mi;
  std::copy_n(bytes.begin() + 512, mi.Bytes.size(), mi.Bytes.begin());
  return mi;
}

}  // namespace veldor::e2e

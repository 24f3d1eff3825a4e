// Drive geometry and the conversions between cylinder/head/sector addresses and absolute
// sector numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldor {

// Highest cylinder, highest head and sectors per track of the drive, as INT 13h function 08h
// reports them (CHS addresses, so at most cylinder 1023), and the disk's size in sectors, as
// function 48h of the extended disk services reports it. Filled once at start and never changed.
struct TDriveGeometry {
  uint16_t MaxCylinder = 0;
  uint8_t MaxHead = 0;
  uint8_t SectorsPerTrack = 0;
  // 0 when the size is not known (no extended services): the disk then ends with the last
  // sector of the CHS geometry.
  uint64_t TotalSectors = 0;

  friend bool operator==(const TDriveGeometry&, const TDriveGeometry&) = default;
};

// Counts as a user gives them: cylinders, heads, sectors per track (QEMU's cyls/heads/secs).
struct TGeometryCounts {
  uint32_t Cylinders = 0;
  uint32_t Heads = 0;
  uint32_t Sectors = 0;

  friend bool operator==(const TGeometryCounts&, const TGeometryCounts&) = default;
};

struct TChs {
  uint32_t Cylinder = 0;  // may lie beyond cylinder 1023 on a larger disk
  uint8_t Head = 0;
  uint8_t Sector = 0;

  friend bool operator==(const TChs&, const TChs&) = default;
};

// The packed cylinder/sector pair of BIOS registers CH/CL and entry bytes 3/2 and 7/6.
struct TPackedCylinder {
  uint8_t CylinderByte = 0;
  uint8_t SectorByte = 0;

  friend bool operator==(const TPackedCylinder&, const TPackedCylinder&) = default;
};

struct TCylinderSector {
  uint16_t Cylinder = 0;
  uint8_t Sector = 0;

  friend bool operator==(const TCylinderSector&, const TCylinderSector&) = default;
};

inline constexpr uint32_t kMaxCylinders = 1024;
inline constexpr uint32_t kMaxHeads = 256;
inline constexpr uint32_t kMaxSectorsPerTrack = 63;
// Sectors an entry's 32-bit linear fields can name: 2 TiB.
inline constexpr uint64_t kMaxLinearSectors = uint64_t{1} << 32;

// Sector, head and cylinder counted from 0 in that order.
int64_t AbsoluteSector(const TDriveGeometry& g, uint32_t cylinder, uint8_t head, uint8_t sector);

// The last sector of the CHS geometry: AbsoluteSector of the highest cylinder, head and sector.
int64_t LastChsSector(const TDriveGeometry& g);

// Sectors that the CHS fields of an entry can address under g's heads and sectors per track:
// 1024 cylinders' worth. A sector from here on has only its linear address.
int64_t ChsReach(const TDriveGeometry& g);

// The disk's size in sectors. A disk that holds more than the CHS geometry's 1024 cylinders is
// used to its last sector; otherwise it ends with the CHS geometry, as a BIOS without extended
// services sees it (a smaller geometry, or a part of a cylinder beyond the last whole one, are
// not used). At most kMaxLinearSectors.
uint64_t DiskSectorCount(const TDriveGeometry& g);

// The last sector of the disk (DiskSectorCount - 1).
int64_t LastDiskSector(const TDriveGeometry& g);

// The disk's whole cylinders under g's heads and sectors per track: MaxCylinder + 1, or more
// for a disk beyond CHS reach.
uint64_t DiskCylinders(const TDriveGeometry& g);

// The inverse of AbsoluteSector; the cylinder is not limited here.
TChs SectorToChs(const TDriveGeometry& g, int64_t n);

// Cylinder bits 8-9 go to bits 6-7 of the sector byte; higher cylinder bits are lost.
TPackedCylinder PackCylinder(uint16_t cylinder, uint8_t sectorByte);
TCylinderSector UnpackCylinder(uint8_t cylinderByte, uint8_t sectorByte);

// What keeps the conversions from working with the counts; None when they can. The programs
// say it in their languages (app/disk_texts.h, update/console_text.h).
enum class TGeometryFault { None, NoCylinders, NoHeads, NoSectors, TooManyHeads, TooManySectors };
TGeometryFault CheckGeometry(const TGeometryCounts& counts);

// How given counts reach past a disk of totalSectors: nothing when they address no more sectors
// than it holds. Every address the programs compute must lie on the disk, so such counts are a
// wrong argument; the programs say it in their languages.
struct TGeometryOverrun {
  uint64_t Addressed = 0;      // cylinders x heads x sectors, not wrapped at 32 bits
  uint64_t HeldCylinders = 0;  // the disk's whole cylinders of the counts' heads and sectors
};
std::optional<TGeometryOverrun> GeometryOverrun(const TGeometryCounts& counts,
                                                uint64_t totalSectors);

// Counts to the highest-number form; more than 1024 cylinders give cylinder 1023, the highest a
// CHS address holds. Only for counts that CheckGeometry accepts.
TDriveGeometry GeometryFromCounts(const TGeometryCounts& counts);
TGeometryCounts CountsFromGeometry(const TDriveGeometry& g);

// Parses "C,H,S" (three decimal counts). Sets fault and returns nothing on bad text; the
// counts themselves are checked by CheckGeometry.
enum class TGeometryTextFault { None, NotThreeFields, NotDecimalCounts };
std::optional<TGeometryCounts> ParseGeometryText(std::string_view text, TGeometryTextFault& fault);
// The counts as that text: "80,16,63", the form --geometry takes, for messages.
std::string GeometryText(const TGeometryCounts& counts);

}  // namespace veldor

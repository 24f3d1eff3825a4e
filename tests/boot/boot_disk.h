// Small helpers that build track-0 images and disks for the boot-time programs by hand, at the
// byte offsets of the on-disk layout, starting from the two assembled templates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/track_zero_layout.h"
#include "tests/boot/test_bios.h"

namespace veldor::boot_test {

using TSector = std::array<uint8_t, mbr_offset::kSize>;
using TManagerBytes = std::array<uint8_t, mgr_offset::kSize>;
using TEntryBytes = std::array<uint8_t, 16>;

// Offsets in the images (mbr_offset::, mgr_offset::) and the addresses in memory while the
// programs run (kMbrCopy, kManager, kBootBuffer, kLastSelection) come from the layout the
// programs are assembled with.
using namespace boot_memory;

TSector LoaderTemplate();
TManagerBytes ManagerTemplate();

struct TChs {
  int Cylinder = 0;
  int Head = 0;
  int Sector = 1;
};

// A partition entry whose boot sector lies at `start` on BIOS drive `drive`.
TEntryBytes MakeEntry(uint8_t drive, TChs start, uint8_t type = 0x06);
// Bytes 0-3 of an entry as DX and CX of the BIOS read.
uint16_t EntryDx(const TEntryBytes& entry);
uint16_t EntryCx(const TEntryBytes& entry);

void PutPrimarySlot(TSector& mbr, int k, const TEntryBytes& entry);  // k = 1..13
void PutBootSlot(TSector& mbr, int d, const TEntryBytes& entry);     // d = 1..4
TEntryBytes BootSlot(const TSector& mbr, int d);

size_t RecordOffset(int k);
void PutEntryLine(TManagerBytes& manager, int k, const std::string& name);
void PutBottomFrame(TManagerBytes& manager, int k);
void PutEndMark(TManagerBytes& manager, int k);
// Records 1..N name the entries, N+1 is the bottom frame and N+2 the end mark.
void ListEntries(TManagerBytes& manager, const std::vector<std::string>& names);
// The 47 characters of the entry line that the menu shows for `name`.
std::string EntryLineText(const std::string& name);

// A boot sector that identifies itself by `id`, with or without the 55h AAh signature.
TSector MakeBootSector(uint8_t id, bool signature = true);

std::vector<uint8_t> BlankDisk(const TBiosDiskGeometry& geometry);
size_t SectorOffset(const TBiosDiskGeometry& geometry, TChs chs);
void PutSector(std::vector<uint8_t>& disk, const TBiosDiskGeometry& geometry, TChs chs,
               const TSector& sector);
TSector GetSector(const std::vector<uint8_t>& disk, const TBiosDiskGeometry& geometry, TChs chs);
// Sector 1 and the boot manager in sectors 2 to 5 of track 0.
void PutTrackZero(std::vector<uint8_t>& disk, const TSector& mbr, const TManagerBytes& manager);

template <size_t N>
std::vector<uint8_t> ToVector(const std::array<uint8_t, N>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace veldor::boot_test

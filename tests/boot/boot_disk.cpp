#include "tests/boot/boot_disk.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "disk/bytes.h"

namespace veldor::boot_test {

namespace {

template <size_t N>
std::array<uint8_t, N> ReadImage(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && !in.good()) throw std::runtime_error(std::string("cannot read ") + path);
  if (bytes.size() != N) {
    throw std::runtime_error(std::string(path) + " has " + std::to_string(bytes.size()) +
                             " bytes, expected " + std::to_string(N));
  }
  std::array<uint8_t, N> image{};
  std::transform(bytes.begin(), bytes.end(), image.begin(),
                 [](char c) { return static_cast<uint8_t>(c); });
  return image;
}

constexpr uint8_t kVertical = 0xBA;

}  // namespace

TSector LoaderTemplate() {
  return ReadImage<512>(VELDOR_LOADER_BIN);
}
TManagerBytes ManagerTemplate() {
  return ReadImage<2048>(VELDOR_MANAGER_BIN);
}

TEntryBytes MakeEntry(uint8_t drive, TChs start, uint8_t type) {
  TEntryBytes e{};
  e[0] = drive;
  e[1] = static_cast<uint8_t>(start.Head);
  e[2] = static_cast<uint8_t>((start.Sector & 0x3F) | ((start.Cylinder >> 2) & 0xC0));
  e[3] = static_cast<uint8_t>(start.Cylinder);
  e[4] = type;
  // An end one track further on; the boot-time programs never look at it.
  e[5] = static_cast<uint8_t>(start.Head);
  e[6] = static_cast<uint8_t>(0x3F | ((start.Cylinder >> 2) & 0xC0));
  e[7] = static_cast<uint8_t>(start.Cylinder);
  PutLe32(&e[8], static_cast<uint32_t>(start.Cylinder * 100 + start.Head * 10 + start.Sector));
  PutLe32(&e[12], 0x1000);
  return e;
}

uint16_t EntryDx(const TEntryBytes& entry) {
  return GetLe16(&entry[0]);
}
uint16_t EntryCx(const TEntryBytes& entry) {
  return GetLe16(&entry[2]);
}

void PutPrimarySlot(TSector& mbr, int k, const TEntryBytes& entry) {
  std::copy(entry.begin(), entry.end(), mbr.begin() + mbr_offset::kPrimaryTable + 16 * (k - 1));
}

void PutBootSlot(TSector& mbr, int d, const TEntryBytes& entry) {
  std::copy(entry.begin(), entry.end(), mbr.begin() + mbr_offset::kBootTable + 16 * (d - 1));
}

TEntryBytes BootSlot(const TSector& mbr, int d) {
  TEntryBytes e{};
  std::copy_n(mbr.begin() + mbr_offset::kBootTable + 16 * (d - 1), 16, e.begin());
  return e;
}

size_t RecordOffset(int k) {
  return mgr_offset::kNameRecords + kRecordSize * size_t(k);
}

std::string EntryLineText(const std::string& name) {
  std::string line(47, ' ');
  line[0] = static_cast<char>(kVertical);
  line[46] = static_cast<char>(kVertical);
  line.replace(5, std::min<size_t>(name.size(), 40), name.substr(0, 40));
  return line;
}

void PutEntryLine(TManagerBytes& manager, int k, const std::string& name) {
  std::string line = EntryLineText(name);
  size_t at = RecordOffset(k);
  std::copy(line.begin(), line.end(), manager.begin() + at);
  manager[at + 47] = 0;
}

void PutBottomFrame(TManagerBytes& manager, int k) {
  size_t at = RecordOffset(k);
  std::fill_n(manager.begin() + at, 48, 0xCD);
  manager[at] = 0xC8;
  manager[at + 46] = 0xBC;
  manager[at + 47] = 0;
}

void PutEndMark(TManagerBytes& manager, int k) {
  manager[RecordOffset(k)] = 0;
}

void ListEntries(TManagerBytes& manager, const std::vector<std::string>& names) {
  int k = 1;
  for (const std::string& name : names) PutEntryLine(manager, k++, name);
  PutBottomFrame(manager, k);
  if (k + 1 <= 14) PutEndMark(manager, k + 1);
}

TSector MakeBootSector(uint8_t id, bool signature) {
  TSector s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(id + i * 7);
  s[0] = 0xEB;  // jmp short, as boot sectors begin
  s[1] = 0xFE;
  s[2] = id;
  if (signature) {
    s[510] = 0x55;
    s[511] = 0xAA;
  } else {
    s[510] = 0x00;
    s[511] = 0x00;
  }
  return s;
}

std::vector<uint8_t> BlankDisk(const TBiosDiskGeometry& g) {
  return std::vector<uint8_t>(size_t(g.Cylinders) * size_t(g.Heads) * size_t(g.Sectors) * 512, 0);
}

size_t SectorOffset(const TBiosDiskGeometry& g, TChs chs) {
  return ((size_t(chs.Cylinder) * size_t(g.Heads) + size_t(chs.Head)) * size_t(g.Sectors) +
          size_t(chs.Sector - 1)) *
         512;
}

void PutSector(std::vector<uint8_t>& disk, const TBiosDiskGeometry& g, TChs chs,
               const TSector& sector) {
  std::copy(sector.begin(), sector.end(), disk.begin() + long(SectorOffset(g, chs)));
}

TSector GetSector(const std::vector<uint8_t>& disk, const TBiosDiskGeometry& g, TChs chs) {
  TSector s{};
  std::copy_n(disk.begin() + long(SectorOffset(g, chs)), 512, s.begin());
  return s;
}

void PutTrackZero(std::vector<uint8_t>& disk, const TSector& mbr, const TManagerBytes& manager) {
  std::copy(mbr.begin(), mbr.end(), disk.begin());
  std::copy(manager.begin(), manager.end(), disk.begin() + 512);
}

}  // namespace veldor::boot_test

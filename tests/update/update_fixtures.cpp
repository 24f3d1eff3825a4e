/*
 * Builds the byte patterns the upgrade tests run on and reads results back from disks and files.
 * Program files are put together from filler, the template marker and a boot manager image, while
 * track 0 is laid out in memory and copied sector by sector onto a small fault disk. Filler goes
 * down first and the meaningful bytes are written over it, so the order of the writes matters. The
 * file classes at the end pass calls on to the system's files unless an error has been set, in
 * which case that error is what the caller sees.
 */
#include "tests/update/update_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "disk/bytes.h"
#include "trackzero/templates.h"

namespace veldor::testing {

// A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << path;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
  // missing file therefore yields an empty vector.
  EXPECT_TRUE(f.good()) << path << " is missing";
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::vector<uint8_t> FillerBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // The i >> 8 term keeps the pattern from repeating every 256 bytes: with seed 11h, byte 0 is 11h
  // and byte 256 is 12h. Sectors in the wrong place thus show up in a comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

std::vector<uint8_t> CheckedTemplateBytes(const TManagerImage& tmpl) {
  std::vector<uint8_t> bytes(tmpl.Bytes.begin(), tmpl.Bytes.end());
  bytes.resize(bytes.size() + kManagerTemplateCheckSize);
  // The pointer is taken after the resize, which may move the buffer. The check starts right
  // behind the last template byte.
  PutLe32(bytes.data() + tmpl.Bytes.size(), TemplateCheck(tmpl));
  return bytes;
}

std::vector<uint8_t> ProgramFileBytes(const TManagerImage& tmpl, size_t before, size_t after) {
  std::vector<uint8_t> file = FillerBytes(before, 0x11);
  const auto marker = ManagerTemplateMarker();
  file.insert(file.end(), marker.begin(), marker.end());
  const auto checked = CheckedTemplateBytes(tmpl);
  file.insert(file.end(), checked.begin(), checked.end());
  const auto tail = FillerBytes(after, 0x22);
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

std::vector<uint8_t> OldProgramFileBytes() {
  std::vector<uint8_t> file = FillerBytes(2500, 0x77);
  const auto marker = ManagerTemplateMarker();
  // Only the last three marker bytes change, so this marker is as long as the current one and
  // differs at its end alone.
  file.insert(file.end(), marker.begin(), marker.end() - 3);
  for (char c : std::string("110")) file.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> image = FillerBytes(kOldImageSize, 0x60);
  image[0] = 0xB8;
  image[1] = 0x03;
  image[2] = 0x00;
  file.insert(file.end(), image.begin(), image.end());
  const auto tail = FillerBytes(900, 0x33);
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

std::vector<uint8_t> EntryLineRecord(const std::string& name) {
  std::vector<uint8_t> r(kRecordSize, ' ');
  r[0] = kFrameVertical;
  r[46] = kFrameVertical;
  r[47] = 0x00;
  // The name must end before byte 46, or it would overwrite the right frame character set above.
  std::copy(name.begin(), name.end(), r.begin() + kNameOffsetInRecord);
  return r;
}

std::vector<uint8_t> BottomFrameRecord() {
  std::vector<uint8_t> r(kRecordSize, kFrameHorizontal);
  r[0] = kFrameBottomLeft;
  r[46] = kFrameBottomRight;
  r[47] = 0x00;
  return r;
}

namespace {

std::vector<uint8_t> FrameRecord(uint8_t left, uint8_t fill, uint8_t right) {
  std::vector<uint8_t> r(kRecordSize, fill);
  r[0] = left;
  r[46] = right;
  r[47] = 0x00;
  return r;
}

// Copies without a bounds check: offset plus the length of bytes must stay within image.
void Put(std::span<uint8_t> image, size_t offset, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

TManagerImage TestTemplate() {
  TManagerImage t;
  const auto code = FillerBytes(mgr_offset::kProgramPart1Size, 0x40);
  Put(t.Bytes, 0, code);
  // These three bytes replace the start of the filler, so they must follow the Put above.
  t.Bytes[0] = 0xB8;
  t.Bytes[1] = 0x03;
  t.Bytes[2] = 0x00;
  t.Bytes[mgr_offset::kAutobootTime] = 0x15;
  t.Bytes[mgr_offset::kDefaultEntry] = 0x02;
  t.Bytes[mgr_offset::kThruboot] = 0x01;
  Put(t.Bytes, mgr_offset::kFixedLines,
      FrameRecord(kFrameTopLeft, kFrameHorizontal, kFrameTopRight));
  for (int line = 2; line <= kFixedLineCount; ++line)
    Put(t.Bytes, mgr_offset::kFixedLines + kRecordSize * static_cast<size_t>(line - 1),
        EntryLineRecord("fixed line " + std::to_string(line)));
  Put(t.Bytes, mgr_offset::kNameRecords, FrameRecord(kFrameTeeLeft, kFrameThin, kFrameTeeRight));
  // The bottom frame directly behind the separator makes a menu without entries.
  Put(t.Bytes, mgr_offset::kNameRecords + kRecordSize, BottomFrameRecord());
  // Records 2 to 13 and the end mark byte of record 14 are zero, as in the real template.
  Put(t.Bytes, mgr_offset::kProgramPart2, FillerBytes(mgr_offset::kProgramPart2Size, 0x90));
  Put(t.Bytes, mgr_offset::kUnused, FillerBytes(t.Bytes.size() - mgr_offset::kUnused, 0xA0));
  return t;
}

TOldTrackZero OldReleaseWithThreeEntries() {
  TOldTrackZero t;
  auto& mb = t.MasterBoot;
  Put(mb.Bytes, 0, FillerBytes(mbr_offset::kLoaderAreaSize, 0x30));
  const uint8_t types[3] = {0x06, 0x07, 0x0B};
  for (int k = 1; k <= 3; ++k) {
    auto slot = mb.PrimarySlotBytes(k);
    for (size_t i = 0; i < kEntrySize; ++i)
      slot[i] = static_cast<uint8_t>(0x10 * static_cast<size_t>(k) + i);
    // Slot 1 stays at 00h so that a test can see the upgrade set it to 80h.
    slot[entry_offset::kBootIndicator] = k == 2 ? 0x80 : 0x00;
    slot[entry_offset::kSysType] = types[k - 1];
  }
  mb.PrimarySlotBytes(4)[entry_offset::kBootIndicator] = 0x12;  // free slot, stray byte 0
  mb.PrimarySlotBytes(13)[entry_offset::kSysType] = 0x83;
  mb.PrimarySlotBytes(13)[entry_offset::kBootIndicator] = 0x01;
  mb.BootSlotBytes(1)[entry_offset::kSysType] = 0x05;
  mb.BootSlotBytes(2)[entry_offset::kBootIndicator] = 0x00;
  mb.BootSlotBytes(2)[entry_offset::kSysType] = 0x06;
  mb.Bytes[mbr_offset::kSignature] = 0x55;
  mb.Bytes[mbr_offset::kSignature + 1] = 0xAA;

  auto& old = t.Old.Bytes;
  Put(old, 0, FillerBytes(old.size(), 0x60));
  old[0] = 0xB8;
  old[1] = 0x03;
  old[2] = 0x00;
  const auto at = [](int k) { return mgr_offset::kOldNameRecords + kRecordSize * size_t(k); };
  Put(old, at(0), FrameRecord(kFrameTeeLeft, kFrameThin, kFrameTeeRight));
  Put(old, at(1), EntryLineRecord("MS-DOS 6.22"));
  Put(old, at(2), EntryLineRecord("Windows NT"));
  Put(old, at(3), EntryLineRecord("Daten"));
  // The bottom frame must follow the last entry line directly; its record number is the entry
  // count plus one, here 4.
  Put(old, at(4), BottomFrameRecord());
  old[at(5)] = 0x00;  // end mark; the rest of record 5 onward keeps the filler
  t.Sector5 = FillerBytes(kSectorSize, 0xC0);
  return t;
}

TFaultDisk DiskWith(const TOldTrackZero& t) {
  // The first two geometry values are the highest cylinder and head numbers, not counts: 2 x 2 x
  // 16 gives the 64 sectors.
  TFaultDisk disk(TDriveGeometry{1, 1, 16}, 64);
  std::copy(t.MasterBoot.Bytes.begin(), t.MasterBoot.Bytes.end(), disk.Sector(0).begin());
  std::copy(t.Old.Bytes.begin(), t.Old.Bytes.end(), disk.Data().begin() + kSectorSize);
  // Sector() counts from 0, so index 4 is sector 5, behind the old boot manager in sectors 2 to 4.
  std::copy(t.Sector5.begin(), t.Sector5.end(), disk.Sector(4).begin());
  return disk;
}

std::vector<uint8_t> TrackZero(TFaultDisk& disk) {
  return std::vector<uint8_t>(disk.Data().begin(), disk.Data().begin() + 5 * kSectorSize);
}

TMasterBoot Sector1(TFaultDisk& disk) {
  TMasterBoot mb;
  std::copy_n(disk.Data().begin(), kSectorSize, mb.Bytes.begin());
  return mb;
}

TManagerImage Sectors2To5(TFaultDisk& disk) {
  TManagerImage mi;
  // The size of the image sets how much is read, starting behind the master boot sector.
  std::copy_n(disk.Data().begin() + kSectorSize, mi.Bytes.size(), mi.Bytes.begin());
  return mi;
}

namespace {

// Stands in for a file that opens normally but whose reads all fail with the given errno value.
class TFailingFile final : public TReadableFile {
 public:
  explicit TFailingFile(int error) : error_(error) {}
  std::optional<size_t> ReadAt(uint64_t, std::span<uint8_t>, int& error) override {
    error = error_;
    return std::nullopt;
  }

 private:
  int error_;
};

}  // namespace

std::optional<size_t> TMemoryFile::ReadAt(uint64_t offset, std::span<uint8_t> buffer, int& error) {
  ++Reads;
  // The end of the requested range decides, even past the end of the data. With FailFrom at 1024,
  // 512 bytes at 512 still succeed, but at 513 they fail.
  if (offset + buffer.size() > FailFrom) {
    error = EIO;
    return std::nullopt;
  }
  // Must come before the subtraction below, which would wrap around for an offset past the end. A
  // result of 0 means end of file, unlike nullopt for an error.
  if (offset >= bytes_.size()) return 0;
  const size_t n = std::min<size_t>(buffer.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
  return n;
}

std::unique_ptr<TReadableFile> TFaultFiles::OpenForReading(const std::string& path, int& error) {
  // The real open comes first, so a missing file still reports its own error; only a file that
  // opened is swapped for the failing one.
  auto file = SystemFiles().OpenForReading(path, error);
  if (file && ReadError != 0 && (ReadErrorOnly.empty() || ReadErrorOnly == path))
    return std::make_unique<TFailingFile>(ReadError);
  return file;
}

TFileLookup TFaultFiles::LookUp(const std::string& path) {
  return SystemFiles().LookUp(path);
}

int TFaultFiles::FolderAllowsChange(const std::string& path) {
  // The path is compared as text, so another spelling of the same file does not trigger the error.
  if (FolderError != 0 && path == FolderErrorFor) return FolderError;
  return SystemFiles().FolderAllowsChange(path);
}

bool TFaultFiles::SameFile(const std::string& a, const std::string& b) {
  return SystemFiles().SameFile(a, b);
}

bool TFaultFiles::Exists(const std::string& path) {
  return SystemFiles().Exists(path);
}

int TFaultFiles::Remove(const std::string& path) {
  // Logged before the outcome is known, so the log lists attempts, failed ones included.
  Log.push_back("remove " + path);
  return RemoveError != 0 ? RemoveError : SystemFiles().Remove(path);
}

int TFaultFiles::Rename(const std::string& from, const std::string& to, bool replace) {
  Log.push_back("rename " + from + " " + to + (replace ? " replacing" : ""));
  // With RenameError set, the real files stay as they are.
  return RenameError != 0 ? RenameError : SystemFiles().Rename(from, to, replace);
}

}  // namespace veldor::testing

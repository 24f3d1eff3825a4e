// Fixtures of the upgrade tests: temporary directories with program files, the track 0 of a
// disk that an earlier release installed, and file operations that fail on demand.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/fault_disk.h"
#include "tests/support/test_dir.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "update/old_release.h"
#include "update/update_files.h"

namespace veldor::testing {

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);  // fails the test when missing
bool FileExists(const std::string& path);

// Bytes standing in for the rest of a program, different for every seed.
std::vector<uint8_t> FillerBytes(size_t size, uint8_t seed);

// The template followed by its check, as the build places it behind the marker.
std::vector<uint8_t> CheckedTemplateBytes(const TManagerImage& tmpl);
// A program file: `before` bytes of program, the template marker, the template and its check,
// `after` bytes.
std::vector<uint8_t> ProgramFileBytes(const TManagerImage& tmpl, size_t before = 3000,
                                      size_t after = 700);
// The program file of an earlier release: its marker names release 1.10, and behind it lies
// a boot manager of the earlier layout (B8h 03h 00h, then its own bytes).
std::vector<uint8_t> OldProgramFileBytes();

// A template shaped like the real one where the upgrade looks: B8h 03h 00h at the start,
// option bytes other than the defaults (so that their reset shows), the frame lines, record 1
// as bottom frame, the end marks, program part 2 and unused bytes with their own patterns.
TManagerImage TestTemplate();

// Entry line and frames in the 48-byte record form.
std::vector<uint8_t> EntryLineRecord(const std::string& name);
std::vector<uint8_t> BottomFrameRecord();

// Track 0 as an earlier release left it: three used primary slots (byte 0 of slot 1 still
// 00h), a free slot 4 with a stray byte 0, a used slot 13, a boot table; sectors 2 to 4 with
// B8h 03h, the separator at 281h, entry lines in records 1 to 3, the bottom frame in record 4,
// the end mark in record 5 and distinct bytes in records 6 to 13 and behind them; sector 5 a
// pattern of its own.
struct TOldTrackZero {
  TMasterBoot MasterBoot;
  TOldManagerImage Old;
  std::vector<uint8_t> Sector5;
};
TOldTrackZero OldReleaseWithThreeEntries();

// A disk of 2 cylinders, 2 heads, 16 sectors with the given track 0.
TFaultDisk DiskWith(const TOldTrackZero& t);
// Sectors 1 to 5 as they lie on the disk.
std::vector<uint8_t> TrackZero(TFaultDisk& disk);
TMasterBoot Sector1(TFaultDisk& disk);
TManagerImage Sectors2To5(TFaultDisk& disk);

// A file in memory that counts its reads and can fail from a given offset on.
class TMemoryFile final : public TReadableFile {
 public:
  explicit TMemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t FailFrom = UINT64_MAX;
  int Reads = 0;

  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer, int& error) override;

 private:
  std::vector<uint8_t> bytes_;
};

// The system's files, with chosen operations failing with an errno value and a log of the
// deletes and renames.
class TFaultFiles final : public TUpdateFiles {
 public:
  int RemoveError = 0;
  int RenameError = 0;
  int ReadError = 0;          // every ReadAt of every opened file fails with it
  std::string ReadErrorOnly;  // when set, only the file of this name fails
  int FolderError = 0;        // FolderAllowsChange answers it for the file FolderErrorFor
  std::string FolderErrorFor;
  std::vector<std::string> Log;

  std::unique_ptr<TReadableFile> OpenForReading(const std::string& path, int& error) override;
  TFileLookup LookUp(const std::string& path) override;
  int FolderAllowsChange(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  bool Exists(const std::string& path) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to, bool replace) override;
};

}  // namespace veldor::testing

// The file operations of the upgrade: opening a program file for positioned reads, comparing
// two names for the same file, deleting and renaming. Behind an interface so that tests can make
// a single operation fail while everything else works on real files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "disk/user_file.h"

namespace veldor {

class TReadableFile {
 public:
  virtual ~TReadableFile() = default;

  // Reads up to buffer.size() bytes at offset. The count is smaller only at the end of the
  // file. On failure returns nothing and sets error to an errno value.
  virtual std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer, int& error) = 0;
};

class TUpdateFiles {
 public:
  virtual ~TUpdateFiles() = default;

  // Opens an existing regular file for reading, never following a symbolic link and never
  // waiting for a FIFO or a device; nullptr and an errno value when that is not possible:
  // ELOOP for a symbolic link, EISDIR for a directory (a file that cannot be opened, as it
  // was under DOS), ENOTSUP for anything else that is not a regular file.
  virtual std::unique_ptr<TReadableFile> OpenForReading(const std::string& path, int& error) = 0;
  // What lies under the name, for the messages about files that are not regular.
  virtual TFileLookup LookUp(const std::string& path) = 0;
  // 0 when the folder that holds (or would hold) path lets this process add and remove the
  // entry path names, else an errno value (EACCES, EROFS, EPERM for a sticky folder).
  virtual int FolderAllowsChange(const std::string& path) = 0;
  // True when both names lead to one existing file.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  // True when something exists under the name (a dangling symbolic link counts).
  virtual bool Exists(const std::string& path) = 0;
  // 0 on success, else an errno value.
  virtual int Remove(const std::string& path) = 0;
  // Gives `from` the name `to`. With replace false an existing `to` is never overwritten and
  // the result is EEXIST. 0 on success, else an errno value.
  virtual int Rename(const std::string& from, const std::string& to, bool replace) = 0;
};

// The real file system through POSIX calls.
TUpdateFiles& SystemFiles();

}  // namespace veldor

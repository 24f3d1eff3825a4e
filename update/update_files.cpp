#include "update/update_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace veldor {
namespace {

class TPosixFile final : public TReadableFile {
 public:
  explicit TPosixFile(int fd) : fd_(fd) {}
  ~TPosixFile() override { ::close(fd_); }
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;

  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer, int& error) override {
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        return std::nullopt;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

 private:
  int fd_;
};

class TPosixFiles final : public TUpdateFiles {
 public:
  std::unique_ptr<TReadableFile> OpenForReading(const std::string& path, int& error) override {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    return std::make_unique<TPosixFile>(fd);
  }

  TFileLookup LookUp(const std::string& path) override { return LookUpFile(path); }

  int FolderAllowsChange(const std::string& path) override {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    // In a sticky folder (such as /tmp) only the owner of an entry or of the folder may
    // remove or replace it.
    struct stat dir {
    }, entry{};
    if (::stat(folder.c_str(), &dir) != 0) return errno;
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && dir.st_uid != me &&
        ::lstat(path.c_str(), &entry) == 0 && entry.st_uid != me)
      return EPERM;
    return 0;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }

  bool Exists(const std::string& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int Rename(const std::string& from, const std::string& to, bool replace) override {
    if (replace) return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: look first, accepting the small window.
    if (Exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
};

}  // namespace

TUpdateFiles& SystemFiles() {
  static TPosixFiles files;
  return files;
}

}  // namespace veldor

// Exclusive use of a disk: another program's flock (flock(1) here), a second opening in this
// program, a QEMU that runs the image, waiting for the lock and --lock=no.
#include "disk/disk_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "disk/image_disk.h"

extern char** environ;

namespace veldor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program started in the background and ended with the test.
class TBackground {
 public:
  // Its standard error goes to errPath when given.
  explicit TBackground(const std::vector<std::string>& argv, const std::string& errPath = "") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // In a process group of its own, so that its children (flock's command) end with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     errPath.empty() ? "/dev/null" : errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  ~TBackground() { Stop(); }
  TBackground(const TBackground&) = delete;
  TBackground& operator=(const TBackground&) = delete;

  pid_t Pid() const { return pid_; }
  // Ends the program; its exit status, or -1 when it was killed.
  int Stop() {
    if (pid_ == 0) return status_;
    if (!exited_) ::kill(-pid_, SIGKILL);
    Reap(true);
    return status_;
  }
  // True when it has ended on its own within the time.
  bool EndsWithin(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Reap(false)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

 private:
  bool Reap(bool wait) {
    if (exited_) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    if (r != pid_) return false;
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  pid_t pid_ = 0;
  bool exited_ = false;
  int status_ = -1;
};

// Waits until /proc/locks shows a lock of the kind ("FLOCK", "OFDLCK") on the file, whose
// line ends with the range given (QEMU settles on its final locks only after probing).
bool WaitForLock(const std::string& path, const std::string& kind, const std::string& range = "") {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  for (int i = 0; i < 250; ++i) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find(kind) != std::string::npos && line.find(inode) != std::string::npos &&
          line.ends_with(range))
        return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Waits until no lock of the kind is left on the file (a killed process's children end a
// moment later).
bool WaitForNoLock(const std::string& path, const std::string& kind) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  for (int i = 0; i < 250; ++i) {
    std::ifstream locks("/proc/locks");
    bool held = false;
    for (std::string line; std::getline(locks, line);)
      held =
          held || (line.find(kind) != std::string::npos && line.find(inode) != std::string::npos);
    if (!held) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

class DiskLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("veldor-lock-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    image_ = (dir_ / "disk.img").string();
    std::vector<uint8_t> bytes(2048 * 512);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    std::ofstream(image_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    before_ = Bytes();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<uint8_t> Bytes() const {
    std::ifstream in(image_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::unique_ptr<ImageDisk> Open(
      const TLockRequest& lock,
      ImageDisk::TAccess access = ImageDisk::TAccess::ReadWriteIfPermitted) {
    error_.clear();
    return ImageDisk::Open(image_, TGeometryCounts{32, 4, 16}, error_, access, lock);
  }

  fs::path dir_;
  std::string image_;
  std::vector<uint8_t> before_;
  std::string error_;
};

TEST(LockMode, TakesUtilLinuxWords) {
  EXPECT_EQ(ParseLockMode("nonblock"), TLockMode::NonBlocking);
  EXPECT_EQ(ParseLockMode("yes"), TLockMode::Wait);
  EXPECT_EQ(ParseLockMode("1"), TLockMode::Wait);
  EXPECT_EQ(ParseLockMode("no"), TLockMode::None);
  EXPECT_EQ(ParseLockMode("0"), TLockMode::None);
  EXPECT_EQ(ParseLockMode(""), std::nullopt);
  EXPECT_EQ(ParseLockMode("YES"), std::nullopt);
  EXPECT_EQ(ParseLockMode("maybe"), std::nullopt);
}

TEST_F(DiskLockTest, AnotherProgramsFlockRefusesTheDiskAndNamesIt) {
  TBackground holder({"flock", "-x", image_, "sleep", "60"});
  ASSERT_NE(holder.Pid(), 0) << "flock(1) is missing";
  ASSERT_TRUE(WaitForLock(image_, "FLOCK"));
  TDiskHolder who;
  TLockRequest request;
  request.Holder = &who;
  EXPECT_EQ(Open(request), nullptr);
  EXPECT_EQ(who.Pid, holder.Pid());
  EXPECT_EQ(who.Command, "flock");
  EXPECT_FALSE(who.Qemu);
  EXPECT_EQ(error_, image_ + ": the disk is in use by flock (pid " + std::to_string(holder.Pid()) +
                        "); nothing was read or written (end that program first, or give "
                        "--lock=no)");
  // A reader is refused too while a writer holds the disk.
  EXPECT_EQ(Open({}, ImageDisk::TAccess::ReadOnly), nullptr);
  EXPECT_EQ(Bytes(), before_);

  holder.Stop();
  ASSERT_TRUE(WaitForNoLock(image_, "FLOCK"));
  EXPECT_NE(Open({}), nullptr) << error_;
}

TEST_F(DiskLockTest, LockNoOpensTheDiskAnyway) {
  TBackground holder({"flock", "-x", image_, "sleep", "60"});
  ASSERT_TRUE(WaitForLock(image_, "FLOCK"));
  TLockRequest request;
  request.Mode = TLockMode::None;
  auto disk = Open(request);
  ASSERT_NE(disk, nullptr) << error_;
  std::array<uint8_t, 512> s{};
  EXPECT_EQ(ReadSectors(*disk, 0x80, 0, 0, 1, 1, s), kStatusOk);
  EXPECT_EQ(s[1], 13);
}

TEST_F(DiskLockTest, TwoWritersInOneProgramAreRefusedTwoReadersShare) {
  auto first = Open({});
  ASSERT_NE(first, nullptr) << error_;
  EXPECT_EQ(Open({}), nullptr);
  EXPECT_NE(error_.find("the disk is in use by another program"), std::string::npos) << error_;
  EXPECT_EQ(Open({}, ImageDisk::TAccess::ReadOnly), nullptr);
  first.reset();

  auto reader1 = Open({}, ImageDisk::TAccess::ReadOnly);
  auto reader2 = Open({}, ImageDisk::TAccess::ReadOnly);
  EXPECT_NE(reader1, nullptr) << error_;
  EXPECT_NE(reader2, nullptr) << error_;
  EXPECT_EQ(Open({}), nullptr) << "a writer waits for the readers";
}

TEST_F(DiskLockTest, WaitModeWaitsUntilTheHolderEnds) {
  TBackground holder({"flock", "-x", image_, "sleep", "1"});
  ASSERT_TRUE(WaitForLock(image_, "FLOCK"));
  TLockRequest request;
  request.Mode = TLockMode::Wait;
  int told = 0;
  TDiskHolder waitedFor;
  request.Waiting = [&](const TDiskHolder& h) {
    ++told;
    waitedFor = h;
  };
  const auto start = std::chrono::steady_clock::now();
  auto disk = Open(request);
  EXPECT_NE(disk, nullptr) << error_;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(waitedFor.Pid, holder.Pid());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms) << "it did wait";
}

// QEMU 7.2 keeps OFD read locks on bytes 100-101 and 201 of an image it runs, and no flock.
TEST_F(DiskLockTest, ARunningQemuRefusesTheDiskAndAQemuStartedLaterRefusesIt) {
  if (::access("/usr/bin/qemu-system-i386", X_OK) != 0) GTEST_SKIP() << "no QEMU here";
  {
    TBackground qemu(
        {"qemu-system-i386", "-display", "none", "-drive", "file=" + image_ + ",format=raw"});
    ASSERT_TRUE(WaitForLock(image_, "OFDLCK", " 201 201")) << "QEMU did not lock the image";
    TDiskHolder who;
    TLockRequest request;
    request.Holder = &who;
    EXPECT_EQ(Open(request), nullptr);
    EXPECT_TRUE(who.Qemu);
    EXPECT_EQ(who.Pid, qemu.Pid());
    EXPECT_EQ(who.Command, "qemu-system-i386");
    EXPECT_NE(error_.find("in use by qemu-system-i386 (pid " + std::to_string(qemu.Pid()) +
                          "), which holds QEMU's image locks on it"),
              std::string::npos)
        << error_;
    // QEMU writes the image: a reader is refused too.
    EXPECT_EQ(Open({}, ImageDisk::TAccess::ReadOnly), nullptr);
  }
  ASSERT_TRUE(WaitForNoLock(image_, "OFDLCK"));
  auto disk = Open({});
  ASSERT_NE(disk, nullptr) << error_;
  const std::string says = (dir_ / "qemu.err").string();
  TBackground late(
      {"qemu-system-i386", "-display", "none", "-drive", "file=" + image_ + ",format=raw"}, says);
  EXPECT_TRUE(late.EndsWithin(20s)) << "QEMU runs on an image that is in use";
  EXPECT_NE(late.Stop(), 0);
  std::ifstream err(says);
  const std::string text{std::istreambuf_iterator<char>(err), {}};
  EXPECT_NE(text.find("lock"), std::string::npos) << text;
  EXPECT_EQ(Bytes(), before_);
}

TEST(DescribeHolder, SaysWhatIsKnown) {
  EXPECT_EQ(DescribeHolder({false, 42, "sfdisk"}), "sfdisk (pid 42)");
  EXPECT_EQ(DescribeHolder({false, 0, ""}), "another program");
  EXPECT_EQ(DescribeHolder({true, 0, ""}), "a program, which holds QEMU's image locks on it");
  EXPECT_EQ(DescribeHolder({true, 7, ""}),
            "a program (pid 7), which holds QEMU's image locks on it");
}

}  // namespace
}  // namespace veldor

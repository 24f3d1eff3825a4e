// Exclusive use of a disk: another program's flock (flock(1) here), a second opening in this
// program, a QEMU that runs the image, waiting for the lock and --lock=no.
#include "disk/disk_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "disk/image_disk.h"
#include "tests/support/background_process.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dir.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::TBackground;
using testing::WaitForLock;
using testing::WaitForNoLock;

class DiskLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::MakeTestDir("veldor-lock");
    image_ = (dir_ / "disk.img").string();
    std::vector<uint8_t> bytes(2048 * 512);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    testing::WriteFile(image_, bytes);
    before_ = Bytes();
  }
  void TearDown() override { testing::RemoveTestDir(dir_); }
  std::vector<uint8_t> Bytes() const {
    std::ifstream in(image_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::unique_ptr<ImageDisk> Open(
      const TLockRequest& lock,
      ImageDisk::TAccess access = ImageDisk::TAccess::ReadWriteIfPermitted) {
    error_.clear();
    return testing::OpenDisk(image_, TGeometryCounts{32, 4, 16}, error_, access, lock);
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
  // -o: sleep does not share the lock, so flock is its one holder whatever pids the two get.
  TBackground holder({"flock", "-o", "-x", image_, "sleep", "60"});
  ASSERT_NE(holder.Pid(), 0) << "flock(1) is missing";
  ASSERT_TRUE(WaitForLock(image_, "FLOCK"));
  std::optional<TDiskHolder> who;
  TLockRequest request;
  request.Holder = &who;
  EXPECT_EQ(Open(request), nullptr);
  ASSERT_TRUE(who);
  EXPECT_EQ(who->Pid, holder.Pid());
  EXPECT_EQ(who->Command, "flock");
  EXPECT_FALSE(who->Qemu);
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

TEST_F(DiskLockTest, OtherFailuresNameNoHolder) {
  std::optional<TDiskHolder> who;
  TLockRequest request;
  request.Holder = &who;
  image_ = (dir_ / "missing.img").string();
  EXPECT_EQ(Open(request), nullptr);
  EXPECT_FALSE(who);
  EXPECT_NE(error_.find("cannot open the disk"), std::string::npos) << error_;
}

TEST_F(DiskLockTest, LockNoOpensTheDiskAnyway) {
  TBackground holder({"flock", "-o", "-x", image_, "sleep", "60"});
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
  TBackground holder({"flock", "-o", "-x", image_, "sleep", "1"});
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
    std::optional<TDiskHolder> who;
    TLockRequest request;
    request.Holder = &who;
    EXPECT_EQ(Open(request), nullptr);
    ASSERT_TRUE(who);
    EXPECT_TRUE(who->Qemu);
    EXPECT_EQ(who->Pid, qemu.Pid());
    EXPECT_EQ(who->Command, "qemu-system-i386");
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

}  // namespace
}  // namespace veldor

// veldor --list and --json as a script runs them: standard input from /dev/null, output in
// pipes, the exit codes of every mode (0 done, 1 failure, 2 wrong usage or a disk that cannot
// be used), nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/support/run_program.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/loop_device.h"
#include "tests/support/unprivileged.h"

namespace veldor::e2e {
namespace {

// The entry is taken by value, so the caller's own stays unmarked: TwoEntries puts dos as it is
// into the first list and a copy with 0x80, the active flag of a PC partition entry, into the
// second.
TPartitionEntry Active(TPartitionEntry e) {
  e.BootIndicator = 0x80;
  return e;
}

// Two entries with names, the first of them active in the boot table.
TTestDisk TwoEntries() {
  // With 16 heads and 63 sectors a cylinder is 1008 sectors, or 504 KB. Forty of them are 40320
  // sectors, the 20160 KB listed for the second entry. The first is listed one track shorter, as
  // track 0 is not part of it: 40320 - 63 = 40257 sectors, 20128.5 KB, cut to 20128.
  const TPartitionEntry dos = CylinderEntry(0x06, 0, 39);
  const TPartitionEntry linux = CylinderEntry(0x83, 40, 79);
  // The byte 8E is Ä in the DOS code pages 437 and 850. The tests expect it as the UTF-8 bytes C3
  // 84, so this name also covers the conversion.
  return InstalledDisk({{dos, "DOS 6.22"}, {linux, "Linux \x8E"}}, {Active(dos), linux});
}

TEST(Listing, PrintsTheDiskTheTablesAndTheOptions) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, TwoEntries());
  const TCapturedRun r = RunCaptured({VeldorPath(), "--list", image});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // The whole text is compared, so a changed blank fails too. The figures follow from the
  // geometry: 80 * 16 * 63 = 80640 sectors, times 512 is 41287680 bytes, and 39.375 MB is cut to
  // 39. The primary table shows just its two used entries, the boot table its unused slots as
  // well.
  EXPECT_EQ(r.Out, "Disk:          " + image +
                       "\n"
                       "Size:          39 MB, 41287680 bytes, 80640 sectors\n"
                       "Geometry:      80 cylinders, 16 heads, 63 sectors per track (from the "
                       "partition entries)\n"
                       "Boot manager:  installed\n"
                       "Autoboot time: 60 seconds\n"
                       "Default entry: 1 (DOS 6.22)\n"
                       "Thruboot:      off\n"
                       "\n"
                       "Primary partitiontable\n"
                       "     20128 KB BIGDOS AS DOS 6.22\n"
                       "     20160 KB Linux AS Linux Ä\n"
                       "\n"
                       "Boottable\n"
                       "     20128 KB BIGDOS\n"
                       "     20160 KB Linux\n"
                       "         0 KB unused\n"
                       "         0 KB unused\n");
}

TEST(Listing, SaysWhereTheGeometryCameFrom) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  // Without partition entries there is nothing to derive a geometry from, so the size of the disk
  // decides unless the option does.
  WriteImage(image, PlainDisk({}));
  struct TCase {
    std::vector<std::string> Options;
    std::string Says;
  };
  // Both geometries cover the same 80640 sectors (40 * 32 * 63 and 80 * 16 * 63), so the given one
  // fits the image and still differs from the one worked out.
  for (const TCase& c :
       {TCase{{"--geometry", "40,32,63"},
              "40 cylinders, 32 heads, 63 sectors per track (given "
              "with --geometry)"},
        TCase{{}, "80 cylinders, 16 heads, 63 sectors per track (from the size of the disk)"}}) {
    SCOPED_TRACE(c.Says);
    std::vector<std::string> args = {VeldorPath(), "--list"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    args.push_back(image);
    const TCapturedRun r = RunCaptured(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The newline at the end makes this match the rest of the line, so extra text behind the
    // source fails.
    EXPECT_NE(r.Out.find("Geometry:      " + c.Says + "\n"), std::string::npos) << r.Out;
  }
}

TEST(Listing, JsonGivesTheSameAsOneObject) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, TwoEntries());
  // With both options given, JSON must win over the plain listing.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--json"}, std::vector<std::string>{"--list", "--json"}}) {
    std::vector<std::string> args = {VeldorPath()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(image);
    const TCapturedRun r = RunCaptured(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // rfind with position 0 can match at the start only, so nothing may come before the opening
    // brace.
    EXPECT_EQ(r.Out.rfind("{\n  \"disk\": {\n    \"device\": \"" + image + "\",\n", 0), 0u)
        << r.Out;
    EXPECT_TRUE(r.Out.ends_with("  ]\n}\n")) << r.Out;
    for (const char* part :
         {"\"installed\": true,", "\"autoboot\": 60,", "\"defaultentry\": 1,",
          "\"thruboot\": false", "\"line\": \"     20160 KB Linux AS Linux \xC3\x84\"",
          "\"name\": \"DOS 6.22\"", "\"type\": \"83\"", "\"bootable\": true",
          "\"source\": \"entries\""})
      EXPECT_NE(r.Out.find(part), std::string::npos) << part;
  }
}

TEST(Listing, WritesNothingAndNeedsNoWritePermission) {
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, TwoEntries());
  const std::vector<uint8_t> before = ReadFileBytes(image);
  std::filesystem::permissions(image, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  // Taken after the change of permissions and before the first run, so that a difference later can
  // come from the runs alone.
  struct stat was {};
  ASSERT_EQ(stat(image.c_str(), &was), 0);
  // As root the permission bits alone would not keep a write out: run as nobody then.
  std::vector<std::string> args;
  if (geteuid() == 0) {
    // A copy of the program that nobody can reach, wherever the build folder lies.
    std::string error;
    const std::string copy = testing::ProgramForUnprivilegedUser(VeldorPath(), dir.Path(), error);
    ASSERT_FALSE(copy.empty()) << error;
    // A folder closed to that user would make the run fail for a reason that has nothing to do
    // with the disk, hence a skip instead of a failure.
    if (const std::string why = testing::UnreachableForUnprivilegedUser(copy); !why.empty())
      GTEST_SKIP() << why;
    // The supplementary groups go as well, since one kept from root could still grant access. The
    // mode and the image are appended behind the program's path.
    args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", copy};
  } else {
    args = {VeldorPath()};
  }
  for (const char* mode : {"--list", "--json"}) {
    SCOPED_TRACE(mode);
    // A fresh copy for each mode, or the second call would carry --list and the image of the
    // first.
    std::vector<std::string> call = args;
    call.push_back(mode);
    call.push_back(image);
    const TCapturedRun r = RunCaptured(call);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("DOS 6.22"), std::string::npos) << r.Out;
  }
  struct stat now {};
  ASSERT_EQ(stat(image.c_str(), &now), 0);
  // The time of the last change, down to nanoseconds, shows even a write that put back the same
  // bytes, which the comparison of the contents would miss.
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFileBytes(image), before);
}

// A disk that cannot be used ends the listing, the JSON and the screen alike, before anything
// is read or drawn.
TEST(Listing, ADiskThatCannotBeUsedGivesTheSameCodeInEveryMode) {
  TTestDir dir;
  const std::string empty = dir.File("empty.img");
  WriteFileBytes(empty, {});
  for (const std::string& disk : {dir.File("missing.img"), empty}) {
    SCOPED_TRACE(disk);
    // The empty vector is the call without a mode, which would open the screen.
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, {"--list"}, {"--json"}}) {
      std::vector<std::string> args = {VeldorPath()};
      args.insert(args.end(), mode.begin(), mode.end());
      args.push_back(disk);
      const TCapturedRun r = RunCaptured(args);
      // The call without a mode has no mode[0] to name, so the message says "screen" for it.
      EXPECT_EQ(r.ExitCode, 2) << (mode.empty() ? "screen" : mode[0]) << ": " << r.Err;
      EXPECT_EQ(r.Out, "");
    }
  }
}

TEST(Listing, ExitCodesAsUtilLinuxGivesThem) {
  TTestDir dir;
  const std::string good = dir.File("good.img");
  WriteImage(good, PlainDisk({}));
  // Three sectors: with three sectors a track, sectors 4 and 5 of track 0 do not exist.
  const std::string shortImage = dir.File("short.img");
  // The image decides between two codes. Geometry 1,1,3 needs 3 sectors, which the disk has, so it
  // is accepted and the read of sectors 2 to 5 fails with 1. Geometry 1,1,5 needs 5 and is refused
  // as unusable with 2.
  std::vector<uint8_t> bytes(3 * 512, 0);
  // 55 AA at offset 510 is the signature that ends a PC boot sector.
  bytes[510] = 0x55;
  bytes[511] = 0xAA;
  WriteFileBytes(shortImage, bytes);
  const std::string empty = dir.File("empty.img");
  WriteFileBytes(empty, {});
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Says;
  };
  const TCase cases[] = {
      {{"--list", good}, 0, ""},
      {{"--list", dir.File("missing.img")}, 2, "cannot open the disk"},
      {{"--json", empty}, 2, "the disk is empty"},
      {{"--list", "--geometry", "1,1,3", shortImage}, 1, "cannot read track 0 (sectors 2 to 5"},
      {{"--list", "--geometry", "1,1,5", shortImage}, 2, "but the disk holds only 3"},
      {{"--list"}, 2, "no DISK named"},
      {{"--list", "--geometry", "0,1,1", good}, 2, "0 cylinders"},
      {{"--json", "--bogus", good}, 2, "unknown option --bogus"},
  };
  for (const TCase& c : cases) {
    std::string joined;
    for (const auto& a : c.Args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::vector<std::string> args = {VeldorPath()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCapturedRun r = RunCaptured(args);
    EXPECT_EQ(r.ExitCode, c.Code) << r.Err;
    // Success has no message to look for; the checks below are for failures.
    if (c.Code == 0) {
      EXPECT_EQ(r.Err, "");
      continue;
    }
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // One line, naming the program.
    EXPECT_EQ(r.Err.rfind("veldor: ", 0), 0u) << r.Err;
    // The first newline must be the last character, so a second line of output fails.
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
  }
  // The failed runs must leave the short image as it was.
  EXPECT_EQ(ReadFileBytes(shortImage), bytes);
}

// A write-protected block device: a read-only loop device over an image. Needs root.
TEST(Listing, ListsAWriteProtectedBlockDevice) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, TwoEntries());
  // The -r makes the loop device read-only, so the kernel refuses writes even from root, whom file
  // permissions would not stop.
  veldor::testing::TLoopDevice loop(image, "-r");
  if (!loop.Attached()) GTEST_SKIP() << "no loop device available here";
  const std::string& device = loop.Path();
  // Both runs come before Detach, as they need the device; the checks after it work on the
  // captured output.
  const TCapturedRun text = RunCaptured({VeldorPath(), "--list", device});
  const TCapturedRun json = RunCaptured({VeldorPath(), "--json", device});
  loop.Detach();
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Out.rfind("Disk:          " + device + " (block device)\n", 0), 0u) << text.Out;
  EXPECT_NE(text.Out.find("     20160 KB Linux AS Linux \xC3\x84\n"), std::string::npos)
      << text.Out;
  EXPECT_EQ(json.ExitCode, 0) << json.Err;
  EXPECT_NE(json.Out.find("\"blockdevice\": true,"), std::string::npos) << json.Out;
}

}  // namespace
}  // namespace veldor::e2e

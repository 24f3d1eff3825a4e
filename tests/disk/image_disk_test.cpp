/*
 * Exercises a disk held in an image file: opening or refusing it, transfers by CHS address with
 * their status codes, the watch on the name it was opened under, and the geometry guessed from
 * sector 1 or the size. The fixture makes a directory before a test and removes it afterwards; a
 * test writes an image there, opens it as drive 80h and issues attempts against it. Images are
 * mostly filled with sector numbers, so a wrong address shows in the data. Several tests release
 * the disk before they read the file back and compare its bytes.
 */
#include "disk/image_disk.h"
#include "app/disk_texts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "disk/bytes.h"
#include "disk/geometry_guess.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dir.h"
#include "tests/support/unprivileged.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;

// Disks are opened as locals of the test body, so they are closed before TearDown removes the
// directory with their images.
class ImageDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::MakeTestDir("veldor-image"); }
  void TearDown() override { testing::RemoveTestDir(dir_); }
  std::string MakeImage(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    testing::WriteFile(path, bytes);
    return path;
  }
  // Reads through a stream of its own, independent of the open disk. A file that cannot be opened
  // gives an empty vector, which the comparisons then report.
  std::vector<uint8_t> ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

// Sector n holds n in every byte pair, so a read shows where it came from.
std::vector<uint8_t> NumberedSectors(size_t sectors) {
  // The number is cut to 16 bits, so an image must stay at or below 65536 sectors for its sectors
  // to be told apart.
  std::vector<uint8_t> bytes(sectors * 512);
  for (size_t n = 0; n < sectors; ++n)
    for (size_t i = 0; i < 512; i += 2) PutLe16(&bytes[n * 512 + i], static_cast<uint16_t>(n));
  return bytes;
}

TEST_F(ImageDiskTest, RefusesDisksItCannotUseWithOneLine) {
  struct Case {
    std::string path;
    std::optional<TGeometryCounts> geometry;
    std::string says;
  };
  // odd.img is one sector and 488 bytes. tiny.img comes without a geometry, and its 10 sectors are
  // less than one cylinder of 16 x 63 = 1008. The two images after it bring counts that
  // GeometryProblem refuses: 0 heads and 64 sectors per track.
  const std::vector<Case> cases = {
      {(dir_ / "missing.img").string(), std::nullopt, "cannot open the disk"},
      {MakeImage("empty.img", {}), std::nullopt, "the disk is empty"},
      {MakeImage("odd.img", std::vector<uint8_t>(1000)), std::nullopt, "is not a multiple of 512"},
      {MakeImage("tiny.img", std::vector<uint8_t>(512 * 10)), std::nullopt, "0 cylinders"},
      {MakeImage("heads.img", std::vector<uint8_t>(512 * 10)), TGeometryCounts{10, 0, 63},
       "0 heads"},
      {MakeImage("spt.img", std::vector<uint8_t>(512 * 10)), TGeometryCounts{10, 1, 64}, "63"},
      {dir_.string(), std::nullopt, "Is a directory"},
      {"/dev/null", std::nullopt, "not a disk image file or a block device"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(testing::OpenDisk(c.path, c.geometry, error), nullptr) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// The attempts take drive, head, cylinder, sector and count in that order, with the head before
// the cylinder, whereas AbsoluteSector takes the cylinder first.
TEST_F(ImageDiskTest, AddressesSectorsByAbsoluteNumber) {
  const std::string path = MakeImage("disk.img", NumberedSectors(4 * 2 * 9));
  std::string error;
  auto disk = testing::OpenDisk(path, TGeometryCounts{4, 2, 9}, error);
  ASSERT_NE(disk, nullptr) << error;
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{3, 1, 9}));
  std::array<uint8_t, 1024> buffer{};
  // Cylinder 2, head 1, sector 4: absolute 2*18 + 9 + 3 = 48.
  ASSERT_EQ(disk->ReadAttempt(0x80, 1, 2, 4, 2, buffer), kStatusOk);
  EXPECT_EQ(GetLe16(&buffer[0]), 48);
  EXPECT_EQ(GetLe16(&buffer[512]), 49);

  std::array<uint8_t, 512> pattern;
  pattern.fill(0xA5);
  // Head 0, cylinder 1, sector 1 is absolute sector 1 * 18 = 18. Its neighbours 17 and 19 are
  // checked below, so a write that is misplaced or too long shows.
  ASSERT_EQ(disk->WriteAttempt(0x80, 0, 1, 1, 1, pattern), kStatusOk);
  disk.reset();
  const auto bytes = ReadImage(path);
  EXPECT_EQ(bytes[18 * 512], 0xA5);
  EXPECT_EQ(bytes[18 * 512 + 511], 0xA5);
  EXPECT_EQ(GetLe16(&bytes[17 * 512]), 17);
  EXPECT_EQ(GetLe16(&bytes[19 * 512]), 19);
}

TEST_F(ImageDiskTest, ReportsTheGeometryAsFunction08Does) {
  std::string error;
  // The file holds a single track while the geometry given claims 1024 x 255 x 63: opening does
  // not demand that the file be as large as its geometry.
  auto disk = testing::OpenDisk(MakeImage("d.img", std::vector<uint8_t>(512 * 63)),
                                TGeometryCounts{1024, 255, 63}, error);
  ASSERT_NE(disk, nullptr) << error;
  const TDriveParameters p = disk->GetDriveParameters(0x80);
  EXPECT_EQ(p.Status, 0);
  // Highest cylinder 1023 = 3FFh: the low eight bits go to CH, and bits 8-9 go to the top of CL
  // above sector 63, so C0h + 3Fh = FFh.
  EXPECT_EQ(p.CH, 0xFF);
  EXPECT_EQ(p.CL, 0xFF);
  EXPECT_EQ(p.DH, 254);
  // Function 08h gives the CHS geometry; the extended services add the disk's size.
  TDriveGeometry read = disk->Geometry();
  read.TotalSectors = 63;
  EXPECT_EQ(ReadDriveGeometry(*disk, 0x80), read);
  EXPECT_EQ(disk->ExtendedSectorCount(0x80), 63u);
  // Another drive number has no size at all, which differs from a size of 0.
  EXPECT_EQ(disk->ExtendedSectorCount(0x81), std::nullopt);
}

TEST_F(ImageDiskTest, ATransferPastTheEndOfAShortImageFailsWith04hAndMovesNothing) {
  // The geometry promises 2 cylinders of 18 sectors; the file holds 20 sectors.
  const std::string path = MakeImage("short.img", NumberedSectors(20));
  std::string error;
  auto disk = testing::OpenDisk(path, TGeometryCounts{2, 2, 9}, error);
  ASSERT_NE(disk, nullptr) << error;
  std::array<uint8_t, 1024> buffer;
  // EEh occurs nowhere in the numbered sectors, so even a partly filled buffer would be noticed.
  buffer.fill(0xEE);
  // Cylinder 1, head 0, sector 2 is 18 + 1 = 19, the file's last sector; the second one, 20, is
  // missing. The address is valid in the geometry, so the file's length has to be checked too, and
  // for the whole transfer before any of it is moved.
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 1, 2, 2, buffer), kStatusSectorNotFound);  // 19 and 20
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
  EXPECT_EQ(disk->WriteAttempt(0x80, 0, 1, 2, 2, buffer), kStatusSectorNotFound);
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 1, 2, 1, buffer), kStatusOk);  // sector 19 is there
  EXPECT_EQ(GetLe16(&buffer[0]), 19);
  disk.reset();
  EXPECT_EQ(ReadImage(path), NumberedSectors(20));
}

TEST_F(ImageDiskTest, RefusesAddressesOutsideTheGeometry) {
  std::string error;
  auto disk =
      testing::OpenDisk(MakeImage("g.img", NumberedSectors(36)), TGeometryCounts{2, 2, 9}, error);
  ASSERT_NE(disk, nullptr) << error;
  std::array<uint8_t, 512> buffer{};
  // Checking against the file's size would not do. Sector 10 would come out as absolute 9 and head
  // 2 as absolute 18, both present among the 36 sectors, so the wrong sector would be moved
  // without an error. Sector 0 would come out as -1.
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 0, 0, 1, buffer), kStatusSectorNotFound);   // sector 0
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 0, 10, 1, buffer), kStatusSectorNotFound);  // > spt
  EXPECT_EQ(disk->ReadAttempt(0x80, 2, 0, 1, 1, buffer), kStatusSectorNotFound);   // head
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 2, 1, 1, buffer), kStatusSectorNotFound);   // cylinder
  // A malformed request gets a different status from an address that does not exist: a wrong
  // drive, a count of 0, or two sectors (1024 bytes) for a buffer of 512.
  EXPECT_EQ(disk->ReadAttempt(0x81, 0, 0, 1, 1, buffer), kStatusBadCommand);       // drive
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 0, 1, 0, buffer), kStatusBadCommand);       // count 0
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 0, 1, 2, buffer), kStatusBadCommand);       // buffer
}

TEST_F(ImageDiskTest, AReadOnlyDiskRefusesWritesWith03h) {
  const std::string path = MakeImage("ro.img", NumberedSectors(36));
  std::string error;
  auto disk =
      testing::OpenDisk(path, TGeometryCounts{2, 2, 9}, error, ImageDisk::TAccess::ReadOnly);
  ASSERT_NE(disk, nullptr) << error;
  EXPECT_TRUE(disk->ReadOnly());
  std::array<uint8_t, 512> buffer{};
  EXPECT_EQ(disk->ReadAttempt(0x80, 0, 0, 1, 1, buffer), kStatusOk);
  EXPECT_EQ(disk->WriteAttempt(0x80, 0, 0, 1, 1, buffer), kStatusWriteProtected);
  // WriteSectors must hand on the same status as the single attempt, so that its callers learn the
  // reason.
  EXPECT_EQ(WriteSectors(*disk, 0x80, 0, 0, 1, 1, buffer), kStatusWriteProtected);
  disk.reset();
  EXPECT_EQ(ReadImage(path), NumberedSectors(36));
}

// The name moved away, deleted, or given to another file: every write is refused at once and
// neither file changes; once the name leads to the opened file again, writes go through.
TEST_F(ImageDiskTest, WritesAreRefusedOnceTheNameLeadsElsewhere) {
  const std::string path = MakeImage("d.img", NumberedSectors(36));
  const std::string kept = (dir_ / "kept.img").string();
  std::string error;
  auto disk = testing::OpenDisk(path, TGeometryCounts{2, 2, 9}, error);
  ASSERT_NE(disk, nullptr) << error;
  const std::array<uint8_t, 512> ones = [] {
    std::array<uint8_t, 512> a{};
    a.fill(1);
    return a;
  }();
  // A rename leaves the open descriptor on the same file, so writes would still succeed there;
  // what has to be noticed is that the name no longer leads to it.
  ASSERT_EQ(::rename(path.c_str(), kept.c_str()), 0);
  EXPECT_EQ(WriteSectors(*disk, 0x80, 0, 0, 1, 1, ones), kStatusDiskReplaced) << "moved away";
  const std::vector<uint8_t> other(36 * 512, 0x5A);
  // The new file has the same 36 sectors, so its size cannot give the exchange away.
  testing::WriteFile(path, other);
  EXPECT_EQ(WriteSectors(*disk, 0x80, 0, 0, 1, 1, ones), kStatusDiskReplaced) << "replaced";
  EXPECT_EQ(ReadImage(path), other);
  EXPECT_EQ(ReadImage(kept), NumberedSectors(36));
  // Another name of the same file is that file.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  // link() fails if the new name exists, which is why the replacement was unlinked first. The disk
  // has stayed open throughout, so the refusal is not remembered: the name is looked at again for
  // a later write.
  ASSERT_EQ(::link(kept.c_str(), path.c_str()), 0);
  EXPECT_EQ(WriteSectors(*disk, 0x80, 0, 0, 1, 1, ones), kStatusOk);
  EXPECT_EQ(ReadImage(kept)[0], 1);
  EXPECT_NE(DiskStatusText(kStatusDiskReplaced).find("another file"), std::string::npos);
}

// The open disk is known by what it is, under every name that leads to it, while it is open.
TEST_F(ImageDiskTest, TheOpenDiskIsKnownUnderEveryNameThatLeadsToIt) {
  const std::string path = MakeImage("held.img", NumberedSectors(36));
  const std::string hard = (dir_ / "hard.img").string();
  const std::string soft = (dir_ / "soft.img").string();
  const std::string other = MakeImage("other.img", NumberedSectors(36));
  ASSERT_EQ(::link(path.c_str(), hard.c_str()), 0);
  ASSERT_EQ(::symlink(path.c_str(), soft.c_str()), 0);
  EXPECT_FALSE(HeldFileAt(path));
  {
    // The disk lives in this block alone; leaving it closes the image, and the lookup after the
    // block must then find nothing.
    std::string error;
    auto disk = testing::OpenDisk(path, TGeometryCounts{2, 2, 9}, error);
    ASSERT_NE(disk, nullptr) << error;
    // Whichever name is asked about, the answer is the name the disk was opened under.
    for (const std::string& name : {path, hard, soft}) EXPECT_EQ(HeldFileAt(name), path) << name;
    EXPECT_FALSE(HeldFileAt(other));
    EXPECT_FALSE(HeldFileAt((dir_ / "missing.img").string()));
  }
  EXPECT_FALSE(HeldFileAt(hard)) << "closed: no longer held";
}

TEST_F(ImageDiskTest, AFileWithoutWritePermissionOpensReadOnly) {
  const std::string path = MakeImage("perm.img", NumberedSectors(36));
  // Without the owner's write bit an open for writing fails for an ordinary user, and opening has
  // to settle for reading.
  fs::permissions(path, fs::perms::owner_read);
  std::string error;
  ASSERT_TRUE(testing::HandToUnprivilegedUser(path, error)) << error;
  if (const std::string why = testing::UnreachableForUnprivilegedUser(path); !why.empty())
    GTEST_SKIP() << why;
  // Root may write to any file: the open runs as a user the permission bits apply to.
  enum { kReadOnly = 0, kNotOpened = 1, kWritable = 2, kWriteNotRefused = 3 };
  // The int is what the lambda hands back, so the ways to fail have numbers of their own, which
  // the message below spells out.
  const int result = testing::RunAsUnprivilegedUser([&] {
    std::string openError;
    auto disk = testing::OpenDisk(path, TGeometryCounts{2, 2, 9}, openError);
    if (!disk) return int{kNotOpened};
    if (!disk->ReadOnly()) return int{kWritable};
    std::array<uint8_t, 512> buffer{};
    if (disk->WriteAttempt(0x80, 0, 0, 1, 1, buffer) != kStatusWriteProtected)
      return int{kWriteNotRefused};
    return int{kReadOnly};
  });
  EXPECT_EQ(result, kReadOnly) << "1: not opened, 2: opened for writing, 3: write not refused, "
                               << testing::kCouldNotDropPrivileges << ": could not become nobody";
  EXPECT_EQ(ReadImage(path), NumberedSectors(36));
}

TEST_F(ImageDiskTest, APlainFileNeedsNoKernelRefresh) {
  std::string error;
  auto disk =
      testing::OpenDisk(MakeImage("p.img", NumberedSectors(36)), TGeometryCounts{2, 2, 9}, error);
  ASSERT_NE(disk, nullptr);
  EXPECT_FALSE(disk->IsBlockDevice());
  // A plain file has no partition table in the kernel to reread, so 0 is expected rather than an
  // error.
  EXPECT_EQ(disk->RefreshKernelTable(), 0);
}

// One boot-table entry written as a partitioning tool would under heads/sectors.
void PutEntry(std::vector<uint8_t>& s1, int slot, uint32_t heads, uint32_t sectors, uint32_t first,
              uint32_t count) {
  // Slots 0 to 3 fit; slot 4 would start at 1FEh and overwrite the 55h AAh signature, which
  // callers set themselves.
  uint8_t* p = &s1[0x1BE + 16 * static_cast<size_t>(slot)];
  auto chs = [&](uint32_t lba, uint8_t* out) {
    // Under 64 heads and 32 sectors, 2048 gives cylinder 1, head 0, sector 1.
    const uint32_t c = lba / (heads * sectors), h = lba / sectors % heads, s = lba % sectors + 1;
    out[0] = static_cast<uint8_t>(h);
    // Cylinder bits 8-9 move down by two to bits 6-7: for cylinder 299, 299 >> 2 = 4Ah, and masked
    // with C0h that leaves 40h.
    out[1] = static_cast<uint8_t>(s | ((c >> 2) & 0xC0));
    out[2] = static_cast<uint8_t>(c);
  };
  p[4] = 0x06;
  chs(first, p + 1);
  // The end address names the last sector itself, so count must be at least 1.
  chs(first + count - 1, p + 5);
  PutLe32(p + 8, first);
  PutLe32(p + 12, count);
}

TEST(GuessGeometry, TakesTheTranslationThePartitionEntriesWereMadeWith) {
  std::vector<uint8_t> s1(512);
  s1[510] = 0x55;
  s1[511] = 0xAA;
  // Runs from 1/0/1 to 100/63/32, so its end shows the highest head and sector. The second entry
  // ends at 151 * 2048 + 4, which is 151/0/5, and must not spoil the guess.
  PutEntry(s1, 0, 64, 32, 2048, 100 * 2048);
  PutEntry(s1, 1, 64, 32, 101 * 2048, 50 * 2048 + 5);  // does not end on a cylinder
  EXPECT_EQ(GuessGeometryAndSource(400 * 2048, s1).Counts, (TGeometryCounts{400, 64, 32}));
}

TEST(GuessGeometry, FallsBackWhenEntriesDisagreeOrAreMissing) {
  std::vector<uint8_t> s1(512);
  EXPECT_EQ(GuessGeometryAndSource(80 * 1008, s1).Counts, (TGeometryCounts{80, 16, 63}));
  EXPECT_EQ(GuessGeometryAndSource(uint64_t{1024} * 1008, s1).Counts,
            (TGeometryCounts{1024, 16, 63}));
  // One sector more than 1024 cylinders of 16 x 63 switches to 255 heads: 1032193 / 16065 gives 64
  // whole cylinders, and the rest is left out.
  EXPECT_EQ(GuessGeometryAndSource(uint64_t{1024} * 1008 + 1, s1).Counts,
            (TGeometryCounts{64, 255, 63}));
  EXPECT_EQ(GuessGeometryAndSource(uint64_t{1} << 32, s1).Counts, (TGeometryCounts{1024, 255, 63}));
  s1[510] = 0x55;
  s1[511] = 0xAA;
  PutEntry(s1, 0, 64, 32, 2048, 100 * 2048);
  // 2048 becomes 2049 while the CHS start still says 1/0/1. Had the entry been believed, 64 x 32
  // would have given 80640 / 2048 = 39 cylinders.
  s1[0x1BE + 8] ^= 1;  // the linear field no longer matches the CHS fields
  EXPECT_EQ(GuessGeometryAndSource(80 * 1008, s1).Counts, (TGeometryCounts{80, 16, 63}));
}

TEST_F(ImageDiskTest, OpenGuessesTheGeometryFromSector1) {
  std::vector<uint8_t> bytes(200 * 16 * 63 * 512 / 4);  // 50 cylinders of 16 x 63
  std::vector<uint8_t> s1(512);
  s1[510] = 0x55;
  s1[511] = 0xAA;
  // Cylinders 1 to 10, ending at head 15, sector 63.
  PutEntry(s1, 0, 16, 63, 1008, 10 * 1008);
  std::copy(s1.begin(), s1.end(), bytes.begin());
  std::string error;
  auto disk = testing::OpenDisk(MakeImage("guess.img", bytes), std::nullopt, error);
  ASSERT_NE(disk, nullptr) << error;
  // 50 cylinders and 16 heads appear here as their highest numbers, 49 and 15.
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{49, 15, 63}));
}

}  // namespace
}  // namespace veldor

// Where the geometry of a disk came from: given on the command line, read from the entries of
// sector 1, or taken from the size. The listing and the screen say which.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "disk/bytes.h"
#include "disk/geometry_guess.h"
#include "disk/image_disk.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dir.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSpc = 16 * 63;

// Sector 1 with one boot-table entry over cylinders 1..10 of 16 heads and 63 sectors; with
// agree false its linear start no longer matches its CHS fields.
std::vector<uint8_t> SectorOneWithEntry(bool agree) {
  std::vector<uint8_t> s1(512);
  s1[510] = 0x55;
  s1[511] = 0xAA;
  uint8_t* p = &s1[0x1BE];
  p[1] = 0;     // start head
  p[2] = 1;     // start sector
  p[3] = 1;     // start cylinder
  p[4] = 0x06;  // type
  p[5] = 15;    // end head
  p[6] = 63;    // end sector
  p[7] = 10;    // end cylinder
  PutLe32(p + 8, agree ? kSpc : kSpc + 1);
  PutLe32(p + 12, 10 * kSpc);
  return s1;
}

TEST(GeometrySource, EntriesThatAgreeGiveTheirGeometry) {
  const TGeometryGuess guess = GuessGeometryAndSource(80 * kSpc, SectorOneWithEntry(true));
  EXPECT_EQ(guess.Source, TGeometrySource::Entries);
  EXPECT_EQ(guess.Counts, (TGeometryCounts{80, 16, 63}));
}

TEST(GeometrySource, DisagreeingOrMissingEntriesLeaveTheSize) {
  const TGeometryGuess wrong = GuessGeometryAndSource(80 * kSpc, SectorOneWithEntry(false));
  EXPECT_EQ(wrong.Source, TGeometrySource::Size);
  EXPECT_EQ(wrong.Counts, (TGeometryCounts{80, 16, 63}));
  const TGeometryGuess none = GuessGeometryAndSource(80 * kSpc, std::vector<uint8_t>(512));
  EXPECT_EQ(none.Source, TGeometrySource::Size);
  // The counts are the same as the plain guess gives.
}

// sfdisk's entries on a 100 GiB disk, saturated at 1023/254/63 past cylinder 1023: they agree
// and give 255 heads and 63 sectors; the cylinders stop at what CHS addresses.
TEST(GeometrySource, SaturatedEntriesOfADiskBeyond8GBGiveTheirGeometry) {
  std::vector<uint8_t> s1(512);
  s1[510] = 0x55;
  s1[511] = 0xAA;
  const uint8_t fat32[16] = {0, 32, 33, 0, 0x0C, 254, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t linux[16] = {0, 254, 0xFF, 0xFF, 0x83, 254, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(fat32, fat32 + 16, &s1[0x1BE]);
  std::copy(linux, linux + 16, &s1[0x1CE]);
  PutLe32(&s1[0x1BE + 8], 2048);
  PutLe32(&s1[0x1BE + 12], 41943040);
  PutLe32(&s1[0x1CE + 8], 41945088);
  PutLe32(&s1[0x1CE + 12], 62914560);
  const TGeometryGuess guess = GuessGeometryAndSource(209715200, s1);
  EXPECT_EQ(guess.Source, TGeometrySource::Entries);
  EXPECT_EQ(guess.Counts, (TGeometryCounts{1024, 255, 63}));
  // Without entries a disk that large gets the same from its size.
  const TGeometryGuess plain = GuessGeometryAndSource(209715200, std::vector<uint8_t>(512));
  EXPECT_EQ(plain.Source, TGeometrySource::Size);
  EXPECT_EQ(plain.Counts, (TGeometryCounts{1024, 255, 63}));
}

class GeometrySourceOfImage : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::MakeTestDir("veldor-geometry-source"); }
  void TearDown() override { testing::RemoveTestDir(dir_); }
  std::string Image(const std::vector<uint8_t>& sector1) {
    const std::string path = (dir_ / "disk.img").string();
    std::vector<uint8_t> bytes(size_t{80} * kSpc * 512);
    std::copy(sector1.begin(), sector1.end(), bytes.begin());
    testing::WriteFile(path, bytes);
    return path;
  }
  fs::path dir_;
};

TEST_F(GeometrySourceOfImage, OpenRecordsWhereTheGeometryCameFrom) {
  struct TCase {
    bool Given;
    bool Agree;
    TGeometrySource Source;
  };
  for (const TCase& c :
       {TCase{true, true, TGeometrySource::Given}, TCase{false, true, TGeometrySource::Entries},
        TCase{false, false, TGeometrySource::Size}}) {
    SCOPED_TRACE(static_cast<int>(c.Source));
    std::string error;
    const auto given =
        c.Given ? std::optional<TGeometryCounts>(TGeometryCounts{40, 32, 63}) : std::nullopt;
    auto disk = testing::OpenDisk(Image(SectorOneWithEntry(c.Agree)), given, error);
    ASSERT_NE(disk, nullptr) << error;
    EXPECT_EQ(disk->GeometrySource(), c.Source);
  }
}

}  // namespace
}  // namespace veldor

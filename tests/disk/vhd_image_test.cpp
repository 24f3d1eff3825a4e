// VHD images as qemu-img makes them, fixed and dynamic: read and written through ImageDisk, then
// read back by qemu-img itself, and the structures checked byte by byte.
#include "disk/vhd_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <vector>

#include "disk/bytes.h"
#include "disk/image_disk.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dir.h"
#include "tests/support/vhd_footer.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kBlock = 2 * 1024 * 1024;  // qemu-img's block size for dynamic images

struct TRun {
  int ExitCode = -1;
  std::string Output;
};

TRun RunCommand(const std::string& command) {
  TRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Output.append(buf, n);
  const int status = ::pclose(p);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

using testing::ReadFile;
using testing::WriteFile;

// Sector n of the pattern: n in its first four bytes, then the byte `fill`.
std::vector<uint8_t> Pattern(uint64_t first, size_t count, uint8_t fill) {
  std::vector<uint8_t> bytes(count * 512, fill);
  for (size_t i = 0; i < count; ++i) PutLe32(&bytes[i * 512], static_cast<uint32_t>(first + i));
  return bytes;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, uint64_t sector, size_t count) {
  return {bytes.begin() + std::ptrdiff_t(sector * 512),
          bytes.begin() + std::ptrdiff_t((sector + count) * 512)};
}

// The structures of a dynamic image as the format defines them, checked independently of the
// code under test: both footers equal and with a right checksum, the header's checksum, and
// every allocated block whole sectors inside the file, apart from the others.
void ExpectSoundDynamicImage(const std::vector<uint8_t>& f) {
  ASSERT_GE(f.size(), 2048u);
  ASSERT_EQ(f.size() % 512, 0u);
  const std::span<const uint8_t> tail(f.data() + f.size() - 512, 512);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), f.begin())) << "footer copy at the start";
  EXPECT_EQ(GetBe32(tail.data() + kVhdFooterChecksum), VhdChecksum(tail, kVhdFooterChecksum));
  const uint64_t header = GetBe64(tail.data() + kVhdFooterDataOffset);
  const std::span<const uint8_t> h(f.data() + header, kVhdHeaderSize);
  EXPECT_EQ(GetBe32(h.data() + kVhdHeaderChecksum), VhdChecksum(h, kVhdHeaderChecksum));
  const uint64_t table = GetBe64(h.data() + kVhdHeaderTableOffset);
  const uint32_t entries = GetBe32(h.data() + kVhdHeaderMaxTableEntries);
  const uint32_t blockSize = GetBe32(h.data() + kVhdHeaderBlockSize);
  std::vector<uint64_t> starts;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t e = GetBe32(f.data() + table + i * 4);
    if (e == kVhdUnallocated) continue;
    starts.push_back(uint64_t{e} * 512);
    EXPECT_LE(uint64_t{e} * 512 + 512 + blockSize, f.size() - 512) << "block " << i;
  }
  std::sort(starts.begin(), starts.end());
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_GE(starts[i] - starts[i - 1], 512 + uint64_t{blockSize});
}

class VhdImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("qemu-img --version").ExitCode != 0)
      GTEST_SKIP() << "qemu-img is not installed (scripts/install-deps installs it)";
    dir_ = testing::MakeTestDir("veldor-vhd");
  }
  void TearDown() override { testing::RemoveTestDir(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A fresh image from qemu-img create -f vpc.
  std::string Create(const std::string& name, const std::string& subformat, const char* size) {
    const std::string path = Path(name);
    const TRun r =
        RunCommand("qemu-img create -q -f vpc -o subformat=" + subformat + " " + path + " " + size);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return path;
  }
  // The disk as qemu-img reads it.
  std::vector<uint8_t> QemuRaw(const std::string& vhd) {
    const std::string raw = vhd + ".raw";
    const TRun r = RunCommand("qemu-img convert -f vpc -O raw " + vhd + " " + raw);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return ReadFile(raw);
  }
  std::unique_ptr<ImageDisk> Open(const std::string& path) {
    std::string error;
    auto disk = testing::OpenDisk(path, std::nullopt, error);
    EXPECT_NE(disk, nullptr) << error;
    return disk;
  }

  fs::path dir_;
};

// Writes through the BIOS-style interface at an absolute sector.
uint8_t WriteAt(ImageDisk& disk, uint64_t sector, const std::vector<uint8_t>& data) {
  const TChs chs = SectorToChs(disk.Geometry(), static_cast<int32_t>(sector));
  const TPackedCylinder p = PackCylinder(static_cast<uint16_t>(chs.Cylinder), chs.Sector);
  return disk.WriteAttempt(0x80, chs.Head, p.CylinderByte, p.SectorByte,
                           static_cast<uint8_t>(data.size() / 512), data);
}

uint8_t ReadAt(ImageDisk& disk, uint64_t sector, std::vector<uint8_t>& data) {
  const TChs chs = SectorToChs(disk.Geometry(), static_cast<int32_t>(sector));
  const TPackedCylinder p = PackCylinder(static_cast<uint16_t>(chs.Cylinder), chs.Sector);
  return disk.ReadAttempt(0x80, chs.Head, p.CylinderByte, p.SectorByte,
                          static_cast<uint8_t>(data.size() / 512), data);
}

TEST(VhdChecksum, IsTheComplementOfTheByteSumWithoutTheChecksumField) {
  std::vector<uint8_t> bytes(512, 0);
  bytes[0] = 0x10;
  bytes[511] = 0x20;
  bytes[64] = 0xFF;  // inside the checksum field: not counted
  EXPECT_EQ(VhdChecksum(bytes, 64), ~uint32_t{0x30});
}

TEST_F(VhdImageTest, DynamicImageTakesTheFooterGeometryAndReadsUnwrittenSectorsAsZeros) {
  const std::string path = Create("d.vhd", "dynamic", "20M");
  const std::vector<uint8_t> before = ReadFile(path);
  auto disk = Open(path);
  ASSERT_NE(disk, nullptr);
  EXPECT_TRUE(disk->IsVhd());
  // qemu-img records 603 cylinders, 4 heads, 17 sectors for 20 MiB; the disk is exactly that.
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{602, 3, 17}));
  EXPECT_EQ(disk->SizeInSectors(), 603u * 4 * 17);
  std::vector<uint8_t> sectors(5 * 512, 0xEE);
  ASSERT_EQ(ReadAt(*disk, 0, sectors), kStatusOk);
  EXPECT_EQ(sectors, std::vector<uint8_t>(5 * 512, 0));
  disk.reset();
  EXPECT_EQ(ReadFile(path), before) << "reading changes nothing";
}

TEST_F(VhdImageTest, WritesToADynamicImageAllocateBlocksThatQemuReadsBack) {
  const std::string path = Create("d.vhd", "dynamic", "20M");
  const size_t emptySize = ReadFile(path).size();
  auto disk = Open(path);
  ASSERT_NE(disk, nullptr);
  // Track 0, and a run that crosses from block 2 into block 3.
  const uint64_t crossing = 3 * kBlock / 512 - 2;
  ASSERT_EQ(WriteAt(*disk, 0, Pattern(0, 5, 0x11)), kStatusOk);
  ASSERT_EQ(WriteAt(*disk, crossing, Pattern(crossing, 4, 0x22)), kStatusOk);
  // A second write into an allocated block allocates nothing.
  ASSERT_EQ(WriteAt(*disk, 7, Pattern(7, 1, 0x33)), kStatusOk);
  std::vector<uint8_t> back(4 * 512);
  ASSERT_EQ(ReadAt(*disk, crossing, back), kStatusOk);
  EXPECT_EQ(back, Pattern(crossing, 4, 0x22));
  disk.reset();

  const std::vector<uint8_t> file = ReadFile(path);
  EXPECT_EQ(file.size(), emptySize + 3 * (512 + kBlock)) << "three blocks, one bitmap sector each";
  ExpectSoundDynamicImage(file);
  // Block 0 went where the empty image's footer was; its bitmap marks sectors 0-4 and 7, the
  // first sector in the highest bit.
  const uint32_t block0 = GetBe32(&file[1536]);
  ASSERT_EQ(uint64_t{block0} * 512, emptySize - 512);
  EXPECT_EQ(file[block0 * 512u], 0xF9);
  EXPECT_TRUE(std::all_of(file.begin() + block0 * 512 + 1, file.begin() + block0 * 512 + 512,
                          [](uint8_t b) { return b == 0; }));

  const std::vector<uint8_t> raw = QemuRaw(path);
  ASSERT_EQ(raw.size(), 603u * 4 * 17 * 512);
  EXPECT_EQ(Slice(raw, 0, 5), Pattern(0, 5, 0x11));
  EXPECT_EQ(Slice(raw, 7, 1), Pattern(7, 1, 0x33));
  EXPECT_EQ(Slice(raw, crossing, 4), Pattern(crossing, 4, 0x22));
  std::vector<uint8_t> expected(raw.size(), 0);
  for (auto [first, count, fill] : {std::tuple{uint64_t{0}, size_t{5}, uint8_t{0x11}},
                                    std::tuple{uint64_t{7}, size_t{1}, uint8_t{0x33}},
                                    std::tuple{crossing, size_t{4}, uint8_t{0x22}}}) {
    const auto p = Pattern(first, count, fill);
    std::copy(p.begin(), p.end(), expected.begin() + std::ptrdiff_t(first * 512));
  }
  EXPECT_EQ(raw, expected) << "nothing else on the disk changed";
  const TRun info = RunCommand("qemu-img info " + path);
  EXPECT_NE(info.Output.find("file format: vpc"), std::string::npos) << info.Output;
}

TEST_F(VhdImageTest, ReadsWhatQemuWroteIntoADynamicImage) {
  const std::string path = Create("d.vhd", "dynamic", "20M");
  std::vector<uint8_t> raw(603u * 4 * 17 * 512, 0);
  for (uint64_t s : {uint64_t{0}, uint64_t{1}, uint64_t{4095}, uint64_t{4096}, uint64_t{41003}}) {
    const auto p = Pattern(s, 1, 0x5A);
    std::copy(p.begin(), p.end(), raw.begin() + std::ptrdiff_t(s * 512));
  }
  WriteFile(Path("src.raw"), raw);
  const TRun r = RunCommand("qemu-img convert -n --target-is-zero -f raw -O vpc " +
                            Path("src.raw") + " " + path);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  auto disk = Open(path);
  ASSERT_NE(disk, nullptr);
  std::vector<uint8_t> all(17 * 512);
  for (uint64_t s = 0; s < disk->SizeInSectors(); s += 17) {
    ASSERT_EQ(ReadAt(*disk, s, all), kStatusOk) << s;
    ASSERT_EQ(all, Slice(raw, s, 17)) << "track at " << s;
  }
}

TEST_F(VhdImageTest, FixedImageKeepsItsFooterAndQemuReadsTheWrites) {
  const std::string path = Create("f.vhd", "fixed", "10M");
  const std::vector<uint8_t> before = ReadFile(path);
  auto disk = Open(path);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->SizeInSectors() * 512, before.size() - 512) << "the footer is no disk sector";
  const uint64_t last = disk->SizeInSectors() - 1;
  ASSERT_EQ(WriteAt(*disk, 0, Pattern(0, 5, 0x44)), kStatusOk);
  ASSERT_EQ(WriteAt(*disk, last, Pattern(last, 1, 0x55)), kStatusOk);
  disk.reset();
  const std::vector<uint8_t> after = ReadFile(path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(after.end() - 512, after.end(), before.end() - 512)) << "footer kept";
  const std::vector<uint8_t> raw = QemuRaw(path);
  EXPECT_EQ(Slice(raw, 0, 5), Pattern(0, 5, 0x44));
  EXPECT_EQ(Slice(raw, last, 1), Pattern(last, 1, 0x55));
}

TEST_F(VhdImageTest, AGivenGeometryWinsOverTheFooter) {
  const std::string path = Create("d.vhd", "dynamic", "20M");
  std::string error;
  auto disk = testing::OpenDisk(path, TGeometryCounts{40, 16, 63}, error);
  ASSERT_NE(disk, nullptr) << error;
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{39, 15, 63}));
  EXPECT_FALSE(disk->GeometryCut());
}

// A footer whose geometry holds more than the disk (written by some other tool) gives only the
// cylinders the disk holds, and says so; one that no BIOS can use (255 sectors per track, as
// qemu-img writes with force_size) leaves the geometry to the usual guess.
TEST_F(VhdImageTest, AFooterGeometryIsFittedToTheDisk) {
  const std::string good = Create("d.vhd", "dynamic", "20M");
  std::vector<uint8_t> bytes = ReadFile(good);
  const size_t footer = bytes.size() - 512;
  auto setGeometry = [&](uint16_t c, uint8_t h, uint8_t s) {
    bytes[footer + kVhdFooterGeometry] = static_cast<uint8_t>(c >> 8);
    bytes[footer + kVhdFooterGeometry + 1] = static_cast<uint8_t>(c);
    bytes[footer + kVhdFooterGeometry + 2] = h;
    bytes[footer + kVhdFooterGeometry + 3] = s;
    PutBe32(&bytes[footer + kVhdFooterChecksum],
            VhdChecksum(std::span(bytes).subspan(footer, 512), kVhdFooterChecksum));
    WriteFile(good, bytes);
  };
  setGeometry(700, 4, 17);
  auto disk = Open(good);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{602, 3, 17}));
  ASSERT_TRUE(disk->GeometryCut());
  EXPECT_EQ(disk->GeometryCut()->Recorded, (TGeometryCounts{700, 4, 17}));
  EXPECT_EQ(disk->GeometryCut()->HeldCylinders, 603u);
  disk.reset();
  setGeometry(65535, 16, 255);
  disk = Open(good);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{39, 15, 63})) << "41004 sectors, 16 heads, 63";
  EXPECT_FALSE(disk->GeometryCut());
}

// A dynamic image with blocks of 4 KiB (8 sectors), put together here byte by byte as the format
// lays it out: footer copy, header, table, footer. Writes across many small blocks read back the
// same in qemu-img.
std::vector<uint8_t> SmallBlockVhd(uint16_t cylinders, uint8_t heads, uint8_t sectors) {
  const uint64_t size = uint64_t{cylinders} * heads * sectors * 512;
  const uint32_t blockSize = 4096;
  const uint32_t entries = static_cast<uint32_t>((size + blockSize - 1) / blockSize);
  const size_t tableBytes = (size_t{entries} * 4 + 511) / 512 * 512;
  const std::vector<uint8_t> footer =
      testing::VhdFooter(size, kVhdDynamic, {cylinders, heads, sectors}, 512);
  std::vector<uint8_t> header(kVhdHeaderSize, 0);
  std::copy_n("cxsparse", 8, header.begin());
  PutBe64(&header[8], ~uint64_t{0});
  PutBe64(&header[kVhdHeaderTableOffset], 512 + kVhdHeaderSize);
  PutBe32(&header[kVhdHeaderVersion], 0x00010000);
  PutBe32(&header[kVhdHeaderMaxTableEntries], entries);
  PutBe32(&header[kVhdHeaderBlockSize], blockSize);
  PutBe32(&header[kVhdHeaderChecksum], VhdChecksum(header, kVhdHeaderChecksum));
  std::vector<uint8_t> file = footer;
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), tableBytes, 0xFF);
  file.insert(file.end(), footer.begin(), footer.end());
  return file;
}

TEST_F(VhdImageTest, SmallBlocksAreAllocatedOneByOneAndQemuReadsThem) {
  const std::string path = Path("small.vhd");
  WriteFile(path, SmallBlockVhd(20, 4, 17));  // 1360 sectors, 170 blocks
  auto disk = Open(path);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->Geometry(), (TDriveGeometry{19, 3, 17}));
  // 17 sectors from sector 5 touch blocks 0, 1 and 2; a second write overlaps the first.
  ASSERT_EQ(WriteAt(*disk, 5, Pattern(5, 17, 0x81)), kStatusOk);
  ASSERT_EQ(WriteAt(*disk, 20, Pattern(20, 4, 0x82)), kStatusOk);
  ASSERT_EQ(WriteAt(*disk, 1359, Pattern(1359, 1, 0x83)), kStatusOk);
  disk.reset();
  const std::vector<uint8_t> file = ReadFile(path);
  ExpectSoundDynamicImage(file);
  std::vector<uint8_t> expected(1360 * 512, 0);
  for (auto [first, count, fill] : {std::tuple{uint64_t{5}, size_t{17}, uint8_t{0x81}},
                                    std::tuple{uint64_t{20}, size_t{4}, uint8_t{0x82}},
                                    std::tuple{uint64_t{1359}, size_t{1}, uint8_t{0x83}}}) {
    const auto p = Pattern(first, count, fill);
    std::copy(p.begin(), p.end(), expected.begin() + std::ptrdiff_t(first * 512));
  }
  EXPECT_EQ(QemuRaw(path), expected);
  // Blocks 0, 1, 2 and 169: four blocks of one bitmap sector and 4 KiB each.
  EXPECT_EQ(file.size(), SmallBlockVhd(20, 4, 17).size() + 4 * (512 + 4096));
}

// Damaged or unsupported images are refused with one line, and nothing is written to them.
TEST_F(VhdImageTest, RefusesDamagedAndDifferencingImagesUnchanged) {
  const std::string good = Create("d.vhd", "dynamic", "20M");
  const std::vector<uint8_t> original = ReadFile(good);
  const size_t footer = original.size() - 512;
  auto resum = [](std::vector<uint8_t>& f, size_t at, size_t size, size_t field) {
    PutBe32(&f[at + field], VhdChecksum(std::span(f).subspan(at, size), field));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"footer-sum", [&](auto& f) { f[footer + 40] ^= 1; }, "checksum of the VHD footer"},
      {"differencing",
       [&](auto& f) {
         PutBe32(&f[footer + kVhdFooterDiskType], kVhdDifferencing);
         resum(f, footer, 512, kVhdFooterChecksum);
       },
       "differencing"},
      {"header-sum", [&](auto& f) { f[512 + 100] ^= 1; },
       "checksum of the VHD dynamic disk header"},
      {"block-outside",
       [&](auto& f) { PutBe32(&f[1536], static_cast<uint32_t>(original.size() / 512)); },
       "outside the file"},
      {"cut-off", [&](auto& f) { f.resize(footer); }, "footer at the end of the file is missing"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = original;
    c.damage(bytes);
    const std::string path = Path(std::string(c.name) + ".vhd");
    WriteFile(path, bytes);
    std::string error;
    EXPECT_EQ(testing::OpenDisk(path, std::nullopt, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), bytes) << c.name;
  }
}

// The reader says which structure it refuses and, where there is one, the number that is wrong.
TEST(VhdImageOpen, SaysWhichFaultItFound) {
  // SmallBlockVhd(20, 4, 17): footer copy, header at 512, table at 1536, footer at 2560.
  const std::vector<uint8_t> good = SmallBlockVhd(20, 4, 17);
  const size_t footer = good.size() - 512;
  const auto resum = [](std::vector<uint8_t>& f, size_t at, size_t size, size_t field) {
    PutBe32(&f[at + field], VhdChecksum(std::span(f).subspan(at, size), field));
  };
  const auto setFooter32 = [&](std::vector<uint8_t>& f, size_t field, uint32_t value) {
    PutBe32(&f[footer + field], value);
    resum(f, footer, 512, kVhdFooterChecksum);
  };
  const auto setFooter64 = [&](std::vector<uint8_t>& f, size_t field, uint64_t value) {
    PutBe64(&f[footer + field], value);
    resum(f, footer, 512, kVhdFooterChecksum);
  };
  const auto setHeader32 = [&](std::vector<uint8_t>& f, size_t field, uint32_t value) {
    PutBe32(&f[512 + field], value);
    resum(f, 512, kVhdHeaderSize, kVhdHeaderChecksum);
  };
  struct TCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    TVhdError says;
  };
  const std::vector<TCase> cases = {
      {"no footer", [&](auto& f) { f[footer] = 'X'; }, {TVhdFault::FooterMissing}},
      {"footer sum", [&](auto& f) { f[footer + 40] ^= 1; }, {TVhdFault::FooterChecksum}},
      {"differencing",
       [&](auto& f) { setFooter32(f, kVhdFooterDiskType, kVhdDifferencing); },
       {TVhdFault::Differencing}},
      {"type 9",
       [&](auto& f) { setFooter32(f, kVhdFooterDiskType, 9); },
       {TVhdFault::UnknownDiskType, 9}},
      {"size",
       [&](auto& f) { setFooter64(f, kVhdFooterCurrentSize, 1000); },
       {TVhdFault::SizeNotWholeSectors, 1000}},
      {"header far",
       [&](auto& f) { setFooter64(f, kVhdFooterDataOffset, uint64_t{1} << 40); },
       {TVhdFault::HeaderOutside}},
      {"header cookie", [&](auto& f) { f[512] = 'X'; }, {TVhdFault::HeaderMissing}},
      {"header sum", [&](auto& f) { f[512 + 100] ^= 1; }, {TVhdFault::HeaderChecksum}},
      {"version",
       [&](auto& f) { setHeader32(f, kVhdHeaderVersion, 0x00020000); },
       {TVhdFault::HeaderVersion}},
      {"block size",
       [&](auto& f) { setHeader32(f, kVhdHeaderBlockSize, 3000); },
       {TVhdFault::BlockSizeNotPowerOfTwo, 3000}},
      {"short table",
       [&](auto& f) { setHeader32(f, kVhdHeaderMaxTableEntries, 10); },
       {TVhdFault::TableTooSmall}},
      {"table far",
       [&](auto& f) {
         PutBe64(&f[512 + kVhdHeaderTableOffset], uint64_t{1} << 30);
         resum(f, 512, kVhdHeaderSize, kVhdHeaderChecksum);
       },
       {TVhdFault::TableOutside}},
      {"block far",
       [&](auto& f) { PutBe32(&f[1536 + 3 * 4], 1000); },
       {TVhdFault::BlockOutside, 3}},
      {"overlap",
       [&](auto& f) {
         // Room for one block where the footer was, and two entries that both point there.
         f.insert(f.begin() + std::ptrdiff_t(footer), 512 + 4096, 0);
         PutBe32(&f[1536], 5);
         PutBe32(&f[1536 + 4], 5);
       },
       {TVhdFault::Overlap}},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    const int fd = memfd_create("vhd", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    TVhdError error;
    EXPECT_EQ(TVhdImage::Open(fd, bytes.size(), error), nullptr) << c.name;
    EXPECT_EQ(error, c.says) << c.name << ": " << static_cast<int>(error.Fault);
    ::close(fd);
  }
  // A fixed image shorter than its footer says, and a file that is no whole number of sectors.
  std::vector<uint8_t> fixed(8 * 512, 0);
  const std::vector<uint8_t> longer = testing::VhdFooter(16 * 512, kVhdFixed, {1, 1, 16});
  fixed.insert(fixed.end(), longer.begin(), longer.end());
  const int fd = memfd_create("vhd", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, fixed.data(), fixed.size()), ssize_t(fixed.size()));
  TVhdError error;
  EXPECT_EQ(TVhdImage::Open(fd, fixed.size(), error), nullptr);
  EXPECT_EQ(error.Fault, TVhdFault::FixedCutOff);
  EXPECT_EQ(TVhdImage::Open(fd, fixed.size() - 1, error), nullptr);
  EXPECT_EQ(error.Fault, TVhdFault::NotWholeSectors);
  ::close(fd);
}

TEST_F(VhdImageTest, AWriteOnAReadOnlyImageFailsWith03hAndAllocatesNothing) {
  const std::string path = Create("d.vhd", "dynamic", "20M");
  const std::vector<uint8_t> before = ReadFile(path);
  std::string error;
  auto disk = testing::OpenDisk(path, std::nullopt, error, ImageDisk::TAccess::ReadOnly);
  ASSERT_NE(disk, nullptr) << error;
  EXPECT_EQ(WriteAt(*disk, 0, Pattern(0, 1, 0x66)), kStatusWriteProtected);
  disk.reset();
  EXPECT_EQ(ReadFile(path), before);
}

// A block that cannot be appended (here the file may not grow; on a block device the device
// ends) fails the write with 20h and leaves the image as it was; once the file may grow again
// the same write allocates the block.
TEST_F(VhdImageTest, AnAllocationThatCannotGrowTheFileChangesNothing) {
  const std::string path = Create("d.vhd", "dynamic", "20M");
  const std::vector<uint8_t> before = ReadFile(path);
  auto disk = Open(path);
  ASSERT_NE(disk, nullptr);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = before.size() + 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const uint8_t status = WriteAt(*disk, 0, Pattern(0, 5, 0x77));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(status, kStatusControllerFailure);
  EXPECT_EQ(ReadFile(path), before);

  ASSERT_EQ(WriteAt(*disk, 0, Pattern(0, 5, 0x77)), kStatusOk);
  disk.reset();
  ExpectSoundDynamicImage(ReadFile(path));
  EXPECT_EQ(Slice(QemuRaw(path), 0, 5), Pattern(0, 5, 0x77));
}

}  // namespace
}  // namespace veldor

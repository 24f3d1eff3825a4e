// Containers other than raw and VHD: recognised by content, never by name, and refused with one
// line that names the format and says how to get a raw view; their bytes stay as they were.
#include "disk/container_format.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/disk_texts.h"
#include "disk/bytes.h"
#include "disk/geometry_guess.h"
#include "disk/image_disk.h"
#include "tests/support/disk_open_text.h"
#include "tests/support/file_bytes.h"

namespace veldor {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::WriteFile;

int RunQuietly(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TContainerCheck Detect(const std::vector<uint8_t>& file) {
  const size_t head = std::min<size_t>(file.size(), kContainerProbeSize);
  const size_t tail = std::min<size_t>(file.size(), 512);
  return DetectContainer(std::span(file).first(head), std::span(file).last(tail), file.size());
}

// What veldor says of a refused file named "disk"; empty for a file that is taken.
std::string Refusal(const TContainerCheck& check) {
  return check.Kind == TContainerKind::Refused ? RefusedFormatText(check.Refused, "disk") : "";
}

// A boot sector with a partition entry, the kind of first sector a raw disk has.
std::vector<uint8_t> RawDisk(size_t sectors) {
  std::vector<uint8_t> disk(sectors * 512, 0);
  disk[0x1BE + 4] = 0x06;
  disk[510] = 0x55;
  disk[511] = 0xAA;
  return disk;
}

std::vector<uint8_t> WithMagic(size_t sectors, size_t offset, std::string_view magic) {
  std::vector<uint8_t> file(sectors * 512, 0);
  std::copy(magic.begin(), magic.end(), file.begin() + std::ptrdiff_t(offset));
  return file;
}

// The header of an 86Box/PCem HDI image of the given geometry, followed by its disk.
std::vector<uint8_t> Hdi(uint32_t cylinders, uint32_t heads, uint32_t sectors,
                         uint32_t header = 4096) {
  const uint32_t data = cylinders * heads * sectors * 512;
  std::vector<uint8_t> file(header + size_t{data}, 0);
  PutLe32(&file[8], header);
  PutLe32(&file[12], data);
  PutLe32(&file[16], 512);
  PutLe32(&file[20], sectors);
  PutLe32(&file[24], heads);
  PutLe32(&file[28], cylinders);
  return file;
}

TEST(DetectContainer, TellsRawAndVhdFromTheOthersByContent) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    TContainerKind kind;
    const char* names;
  };
  std::vector<uint8_t> vhd = RawDisk(8);
  std::copy_n("conectix", 8, vhd.end() - 512);
  const std::vector<Case> cases = {
      {"raw", RawDisk(8), TContainerKind::Raw, ""},
      {"blank raw", std::vector<uint8_t>(4096, 0), TContainerKind::Raw, ""},
      {"one sector", RawDisk(1), TContainerKind::Raw, ""},
      {"vhd", vhd, TContainerKind::Vhd, ""},
      {"qcow2", WithMagic(8, 0, "QFI\xFB\0\0\0\3"), TContainerKind::Refused, "qcow2"},
      {"qcow", WithMagic(8, 0, std::string_view("QFI\xFB\0\0\0\1", 8)), TContainerKind::Refused,
       "a qcow image"},
      {"qed", WithMagic(8, 0, std::string_view("QED\0", 4)), TContainerKind::Refused, "QED"},
      {"vdi", WithMagic(8, 0x40, "\x7F\x10\xDA\xBE"), TContainerKind::Refused, "VDI"},
      {"vmdk", WithMagic(8, 0, "KDMV"), TContainerKind::Refused, "VMDK"},
      {"vmdk esx", WithMagic(8, 0, "COWD"), TContainerKind::Refused, "VMDK"},
      {"vmdk text", WithMagic(1, 0, "# Disk DescriptorFile\n"), TContainerKind::Refused,
       "VMDK descriptor"},
      {"vhdx", WithMagic(8, 0, "vhdxfile"), TContainerKind::Refused, "VHDX"},
      {"parallels", WithMagic(8, 0, "WithoutFreeSpace"), TContainerKind::Refused, "Parallels"},
      {"bochs", WithMagic(8, 0, "Bochs Virtual HD Image"), TContainerKind::Refused, "Bochs"},
      {"hdi", Hdi(2, 2, 17), TContainerKind::Hdi, ""},
  };
  for (const Case& c : cases) {
    const TContainerCheck check = Detect(c.file);
    EXPECT_EQ(check.Kind, c.kind) << c.what;
    EXPECT_EQ(check.Kind == TContainerKind::Refused, check.Refused != TRefusedFormat::None)
        << c.what;
    const std::string refusal = Refusal(check);
    EXPECT_NE(refusal.find(c.names), std::string::npos) << c.what << ": " << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
  }
}

TEST(DetectContainer, AnHdiHeaderGivesWhereTheDiskLiesAndMustDescribeTheWholeFile) {
  std::vector<uint8_t> hdi = Hdi(2, 2, 17);
  TContainerCheck check = Detect(hdi);
  EXPECT_EQ(check.Kind, TContainerKind::Hdi);
  EXPECT_EQ(check.DataOffset, 4096u);
  EXPECT_EQ(check.DataBytes, 2u * 2 * 17 * 512);
  EXPECT_EQ(check.Recorded, (TGeometryCounts{2, 2, 17}));
  hdi.resize(hdi.size() + 512);  // one sector more than the header says: not this format
  EXPECT_EQ(Detect(hdi).Kind, TContainerKind::Raw);
  hdi = Hdi(2, 2, 17);
  PutLe32(&hdi[16], 256);  // sectors of 256 bytes: not a disk of this kind
  EXPECT_EQ(Detect(hdi).Kind, TContainerKind::Raw);
}

TEST(DetectContainer, AVhdFooterCopyWithoutTheFooterAtTheEndIsRefusedAsCutOff) {
  std::vector<uint8_t> file = WithMagic(8, 0, "conectix");
  const TContainerCheck check = Detect(file);
  EXPECT_EQ(check.Kind, TContainerKind::Refused);
  EXPECT_EQ(check.Refused, TRefusedFormat::VhdWithoutFooter);
  EXPECT_NE(Refusal(check).find("VHD"), std::string::npos);
}

TEST(DetectContainer, TheAdviceNamesTheFileAndBothWaysToARawView) {
  const TContainerCheck check = Detect(WithMagic(8, 0, "QFI\xFB\0\0\0\3"));
  const std::string refusal = RefusedFormatText(check.Refused, "/tmp/pc.qcow2");
  EXPECT_NE(refusal.find("`qemu-img convert -O raw /tmp/pc.qcow2 disk.raw`"), std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("qemu-storage-daemon"), std::string::npos);
  EXPECT_NE(refusal.find("--export type=fuse"), std::string::npos);
}

// Images as qemu-img makes them, under a name that says nothing about their format: ImageDisk
// refuses each by content and leaves its bytes alone, whether it may write or not.
TEST(ImageDiskContainers, RefusesEveryQemuContainerButVhdAndLeavesItUnchanged) {
  if (RunQuietly("qemu-img --version") != 0)
    GTEST_SKIP() << "qemu-img is not installed (scripts/install-deps installs it)";
  const fs::path dir =
      fs::temp_directory_path() / ("veldor-containers-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* format;
    const char* options;
    const char* names;
  };
  for (const Case& c : {Case{"qcow2", "", "qcow2"}, Case{"qcow", "", "a qcow image"},
                        Case{"qed", "", "QED"}, Case{"vdi", "", "VDI"}, Case{"vmdk", "", "VMDK"},
                        Case{"vmdk", "-o subformat=streamOptimized", "VMDK"},
                        Case{"vmdk", "-o subformat=monolithicFlat", "VMDK descriptor"},
                        Case{"vhdx", "", "VHDX"}, Case{"parallels", "", "Parallels"}}) {
    const std::string path = (dir / "disk.img").string();
    fs::remove(path);
    ASSERT_EQ(RunQuietly(std::string("qemu-img create -f ") + c.format + " " + c.options + " " +
                         path + " 10M"),
              0)
        << c.format;
    const std::vector<uint8_t> before = ReadFile(path);
    for (auto access : {ImageDisk::TAccess::ReadWriteIfPermitted, ImageDisk::TAccess::ReadOnly}) {
      std::string error;
      EXPECT_EQ(testing::OpenDisk(path, TGeometryCounts{20, 16, 63}, error), nullptr) << c.format;
      EXPECT_EQ(testing::OpenDisk(path, std::nullopt, error, access), nullptr) << c.format;
      EXPECT_NE(error.find(c.names), std::string::npos) << c.format << ": " << error;
      EXPECT_NE(error.find("qemu-img convert -O raw"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFile(path), before) << c.format;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(ImageDiskContainers, ARawDiskIsStillRawWhateverItsName) {
  const fs::path path =
      fs::temp_directory_path() / ("veldor-raw-" + std::to_string(getpid()) + ".qcow2");
  WriteFile(path.string(), RawDisk(2 * 16 * 63));
  std::string error;
  auto disk = testing::OpenDisk(path.string(), std::nullopt, error);
  ASSERT_NE(disk, nullptr) << error;
  EXPECT_FALSE(disk->IsVhd());
  EXPECT_EQ(disk->SizeInSectors(), 2u * 16 * 63);
  disk.reset();
  fs::remove(path);
}

// An HDI image is its header and then the raw disk: sectors are read and written behind the
// header, which stays as it is, and the geometry is the header's unless one is given.
TEST(ImageDiskContainers, AnHdiImageIsTheDiskBehindItsHeader) {
  for (uint32_t header : {4096u, 32u}) {
    const fs::path path = fs::temp_directory_path() /
                          ("veldor-hdi-" + std::to_string(getpid()) + "-" + std::to_string(header));
    std::vector<uint8_t> file = Hdi(20, 4, 17, header);
    const std::vector<uint8_t> disk0 = RawDisk(1);
    std::copy(disk0.begin(), disk0.end(), file.begin() + header);
    WriteFile(path.string(), file);
    std::string error;
    auto disk = testing::OpenDisk(path.string(), std::nullopt, error);
    ASSERT_NE(disk, nullptr) << header << ": " << error;
    EXPECT_FALSE(disk->IsVhd());
    EXPECT_EQ(disk->SizeInSectors(), 20u * 4 * 17);
    EXPECT_EQ(disk->Geometry(), (TDriveGeometry{19, 3, 17}));
    EXPECT_EQ(disk->GeometrySource(), TGeometrySource::Header);
    std::array<uint8_t, 512> sector{};
    ASSERT_EQ(disk->ReadAttempt(0x80, 0, 0, 1, 1, sector), kStatusOk);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), disk0.begin()));
    // The last sector of the disk is the last of the file; one more is outside the geometry.
    sector.fill(0xA7);
    ASSERT_EQ(disk->WriteAttempt(0x80, 3, 19, 17, 1, sector), kStatusOk);
    EXPECT_EQ(disk->WriteAttempt(0x80, 0, 20, 1, 1, sector), kStatusSectorNotFound);
    disk.reset();
    const std::vector<uint8_t> after = ReadFile(path.string());
    ASSERT_EQ(after.size(), file.size());
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + header, file.begin())) << "header kept";
    EXPECT_TRUE(std::all_of(after.end() - 512, after.end(), [](uint8_t b) { return b == 0xA7; }));
    EXPECT_TRUE(std::equal(after.begin(), after.end() - 512, file.begin()));
    fs::remove(path);
  }
}

}  // namespace
}  // namespace veldor

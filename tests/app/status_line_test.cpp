#include "app/status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace veldor {
namespace {

// Characters of UTF-8 text.
int Characters(const std::string& s) {
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

const TDriveGeometry kGeometry{79, 15, 63};  // 80 cylinders, 16 heads, 63 sectors

// The text for a disk of the test geometry.
std::string Text(const std::string& name, uint64_t sectors, bool readOnly, int width) {
  return StatusLineDiskText(name, sectors, kGeometry, readOnly, width);
}

TEST(DiskSizeText, WholeUnitsRoundedDown) {
  const struct {
    uint64_t Sectors;
    const char* Text;
  } cases[] = {
      {1, "0 KB"},
      {2, "1 KB"},
      {2047, "1023 KB"},
      {2048, "1 MB"},
      {80640, "39 MB"},
      {uint64_t{10} * 1024 * 2048 - 1, "10239 MB"},
      {uint64_t{10} * 1024 * 2048, "10 GB"},
      {uint64_t{2} * 1024 * 1024 * 1024 * 2, "2048 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiskSizeText(c.Sectors), c.Text) << c.Sectors;
}

TEST(ShortenedPath, KeepsTheEndFromAFolderBoundary) {
  EXPECT_EQ(ShortenedPath("demo/disk.img", 13), "demo/disk.img");
  EXPECT_EQ(ShortenedPath("/srv/images/old/pc/disk.img", 20), ".../old/pc/disk.img");
  EXPECT_EQ(ShortenedPath("/srv/images/old/pc/disk.img", 12), ".../disk.img");
  // No boundary in what fits: the last characters.
  EXPECT_EQ(ShortenedPath("/srv/images/a-very-long-name.img", 12), "...-name.img");
  EXPECT_EQ(ShortenedPath("/srv/x/disk.img", 3), "img");
  EXPECT_EQ(ShortenedPath("/srv/x/disk.img", 0), "");
  // Characters, not bytes: "ä" is one.
  EXPECT_EQ(ShortenedPath("/daten/pl\xC3\xA4tte.img", 14), ".../pl\xC3\xA4tte.img");
  EXPECT_EQ(ShortenedPath("/daten/pl\xC3\xA4tte.img", 13), "...pl\xC3\xA4tte.img");
  EXPECT_EQ(ShortenedPath("/daten/xpl\xC3\xA4tte.img", 11), "...\xC3\xA4tte.img");
}

TEST(StatusLineDiskText, NameSizeGeometryAndReadOnly) {
  EXPECT_EQ(Text("demo/disk.img", 80640, false, 66), "demo/disk.img  39 MB  CHS 80,16,63");
  EXPECT_EQ(Text("/dev/sdb", 80640, true, 66), "/dev/sdb  39 MB  CHS 80,16,63  read-only");
  EXPECT_EQ(StatusLineDiskText("/dev/sdb", 1000, {0, 15, 63}, true, 66),
            "/dev/sdb  500 KB  CHS 1,16,63  read-only");
  // A size not known is left out.
  EXPECT_EQ(Text("disk.img", 0, false, 66), "disk.img  CHS 80,16,63");
}

TEST(StatusLineDiskText, ALongNameGivesWayFirstKeepingTheEndOfItsPath) {
  const std::string name = "/var/lib/machines/retro-pc-with-a-long-name/images/disk-one.img";
  const std::string text = Text(name, 80640, true, 66);
  EXPECT_EQ(text, ".../images/disk-one.img  39 MB  CHS 80,16,63  read-only");
  EXPECT_LE(Characters(text), 66);
  for (int width = 0; width <= 80; ++width) {
    const std::string t = Text(name, 80640, true, width);
    EXPECT_LE(Characters(t), width) << width;
    // read-only is said whenever there is room for it.
    if (width >= 9) {
      EXPECT_NE(t.find("read-only"), std::string::npos) << width << ": " << t;
    }
  }
}

TEST(StatusLineDiskText, TheGeometryThenTheSizeGoWhenTheNameWouldNotShow) {
  const std::string name = "/images/disk.img";
  // "39 MB", "CHS 80,16,63" and "read-only" with their gaps take 30 characters.
  EXPECT_EQ(Text(name, 80640, true, 48), "/images/disk.img  39 MB  CHS 80,16,63  read-only");
  EXPECT_EQ(Text(name, 80640, true, 43), "...disk.img  39 MB  CHS 80,16,63  read-only");
  EXPECT_EQ(Text(name, 80640, true, 42), "/images/disk.img  39 MB  read-only");
  EXPECT_EQ(Text(name, 80640, true, 30), ".../disk.img  39 MB  read-only");
  EXPECT_EQ(Text(name, 80640, true, 22), "...disk.img  read-only");
  EXPECT_EQ(Text(name, 80640, true, 19), "read-only");
  EXPECT_EQ(Text(name, 80640, true, 9), "read-only");
  EXPECT_EQ(Text(name, 80640, true, 8), "...k.img");
  EXPECT_EQ(Text(name, 80640, false, 5), "...mg");
  EXPECT_EQ(Text(name, 80640, true, 0), "");
}

}  // namespace
}  // namespace veldor

/*
 * Checks CHS arithmetic with worked numbers: an address turned into an absolute sector and back, a
 * cylinder packed into two bytes, and geometries parsed from text or refused. Two forms of
 * geometry meet here: TDriveGeometry holds the highest cylinder and head number, TGeometryCounts
 * holds how many there are, and mixing them up is off by one. Sectors within a track start at 1,
 * while cylinders, heads and absolute sectors start at 0.
 */
#include "disk/geometry.h"
#include "app/disk_texts.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

// 1024 x 16 x 63 = 1032192 sectors; one cylinder is 16 * 63 = 1008 sectors.
constexpr TDriveGeometry k504MB{1023, 15, 63};

TEST(AbsoluteSector, CountsSectorsThenHeadsThenCylinders) {
  EXPECT_EQ(AbsoluteSector(k504MB, 0, 0, 1), 0);
  EXPECT_EQ(AbsoluteSector(k504MB, 0, 1, 1), 63);
  EXPECT_EQ(AbsoluteSector(k504MB, 1, 0, 1), 1008);
  EXPECT_EQ(LastDiskSector(k504MB), 1032191);
}

// 1023 * 256 = 261888 already exceeds 16 bits, so a product formed in 16 bits would wrap.
TEST(AbsoluteSector, FormsTheCylinderProductIn32Bits) {
  const TDriveGeometry big{1023, 255, 63};
  EXPECT_EQ(AbsoluteSector(big, 1023, 255, 63), 16515071);  // 1024 * 256 * 63 - 1
}

TEST(SectorToChs, InvertsAbsoluteSector) {
  struct Case {
    int32_t n;
    TChs chs;
  };
  // 1007 = 15 * 63 + 62 is the last sector of cylinder 0; one more carries into head and cylinder
  // at once.
  for (const Case& c : {Case{0, {0, 0, 1}}, Case{63, {0, 1, 1}}, Case{1007, {0, 15, 63}},
                        Case{1008, {1, 0, 1}}, Case{1032191, {1023, 15, 63}}}) {
    EXPECT_EQ(SectorToChs(k504MB, c.n), c.chs) << c.n;
    EXPECT_EQ(AbsoluteSector(k504MB, c.chs.Cylinder, c.chs.Head, c.chs.Sector), c.n);
  }
}

// The result may lie past the geometry's highest cylinder, so whoever stores it in a table must
// check it first: packing would drop bit 10.
TEST(SectorToChs, DoesNotLimitTheCylinder) {
  EXPECT_EQ(SectorToChs(k504MB, 1028 * 1008).Cylinder, 1028);
}

TEST(PackCylinder, PutsCylinderBits8And9IntoTheSectorByte) {
  EXPECT_EQ(PackCylinder(1028, 1), (TPackedCylinder{0x04, 0x01}));  // bit 10 is lost
  EXPECT_EQ(PackCylinder(1023, 63), (TPackedCylinder{0xFF, 0xFF}));
  // 2ABh leaves ABh in the cylinder byte and its bits 8-9 (binary 10) become 80h; C5h keeps its
  // low six bits, 5, which gives 85h.
  EXPECT_EQ(PackCylinder(0x2AB, 0xC5), (TPackedCylinder{0xAB, 0x85}));  // old bits 6-7 replaced
  EXPECT_EQ(UnpackCylinder(0xFF, 0xFF), (TCylinderSector{1023, 63}));
  EXPECT_EQ(UnpackCylinder(0xAB, 0x85), (TCylinderSector{0x2AB, 5}));
}

TEST(GeometryProblem, RefusesWhatTheConversionsCannotTake) {
  struct Case {
    TGeometryCounts counts;
    bool ok;
  };
  // Heads stop at 256 and sectors at 63, but cylinders above 1024 are accepted, because
  // GeometryFromCounts cuts them.
  for (const Case& c :
       {Case{{1024, 16, 63}, true}, Case{{1, 1, 1}, true}, Case{{1024, 256, 63}, true},
        Case{{0, 16, 63}, false}, Case{{1024, 0, 63}, false}, Case{{1024, 16, 0}, false},
        Case{{1025, 16, 63}, true}, Case{{267349, 255, 63}, true}, Case{{1024, 257, 63}, false},
        Case{{1024, 16, 64}, false}}) {
    EXPECT_EQ(GeometryProblem(c.counts).empty(), c.ok)
        << c.counts.Cylinders << "," << c.counts.Heads << "," << c.counts.Sectors;
  }
  EXPECT_EQ(GeometryProblem({1024, 16, 0}), "the geometry has 0 sectors per track");
}

TEST(GeometryCounts, ConvertToHighestNumbersAndBack) {
  const TDriveGeometry g = GeometryFromCounts({1024, 256, 63});
  EXPECT_EQ(g, (TDriveGeometry{1023, 255, 63}));
  EXPECT_EQ(CountsFromGeometry(g), (TGeometryCounts{1024, 256, 63}));
}

TEST(GeometryCounts, MoreThan1024CylindersAddressCylinder1023AtMost) {
  EXPECT_EQ(GeometryFromCounts({13054, 255, 63}), (TDriveGeometry{1023, 254, 63}));
}

TEST(ParseGeometryText, TakesThreeDecimalCounts) {
  // Starts as a fault, so None afterwards proves that success clears it.
  TGeometryTextFault error = TGeometryTextFault::NotThreeFields;
  EXPECT_EQ(ParseGeometryText("80,16,63", error), (TGeometryCounts{80, 16, 63}));
  EXPECT_EQ(error, TGeometryTextFault::None);
  // The text messages show reads back as the same counts.
  EXPECT_EQ(GeometryText({1024, 255, 63}), "1024,255,63");
  EXPECT_EQ(ParseGeometryText(GeometryText({1024, 255, 63}), error),
            (TGeometryCounts{1024, 255, 63}));
  for (const char* bad : {"", "80,16", "80,16,63,1", "80;16;63", "80, 16,63", "a,b,c", "80,,63",
                          "-1,16,63", "99999999999,1,1"}) {
    error = TGeometryTextFault::None;
    EXPECT_FALSE(ParseGeometryText(bad, error).has_value()) << bad;
    EXPECT_NE(error, TGeometryTextFault::None) << bad;
    EXPECT_FALSE(GeometryTextProblem(bad, error).empty()) << bad;
  }
}

}  // namespace
}  // namespace veldor

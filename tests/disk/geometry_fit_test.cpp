// How a geometry is fitted to the disk it describes: a given one must not reach past the disk's
// last sector, and one recorded in a VHD footer is cut to what a BIOS address and the disk hold.
#include <gtest/gtest.h>

#include "app/disk_texts.h"
#include "disk/geometry.h"
#include "disk/geometry_guess.h"

namespace veldor {
namespace {

TEST(CapacityProblem, AcceptsAGeometryUpToTheDiskSizeAndSaysHowFarBeyondItReaches) {
  EXPECT_EQ(CapacityProblem({80, 16, 63}, 80 * 1008), "");
  EXPECT_EQ(CapacityProblem({79, 16, 63}, 80 * 1008), "");  // a disk may hold more
  EXPECT_EQ(CapacityProblem({1000, 16, 63}, 80000),
            "the geometry 1000,16,63 addresses 1008000 sectors, but the disk holds only 80000 "
            "(at most 79 cylinders of 16 heads and 63 sectors)");
  EXPECT_NE(CapacityProblem({81, 16, 63}, 80 * 1008), "") << "one cylinder too many";
  // Products beyond 32 bits are not wrapped.
  EXPECT_NE(CapacityProblem({1024, 256, 63}, 16514064 - 1), "");
  EXPECT_EQ(CapacityProblem({1024, 256, 63}, 16515072), "");
}

TEST(FitRecordedGeometry, KeepsAFittingGeometryAndCutsCylindersToTheBiosLimitAndTheDisk) {
  struct Case {
    TGeometryCounts footer;
    uint64_t sectors;
    std::optional<TGeometryCounts> fitted;
    bool notice;
  };
  const Case cases[] = {
      {{603, 4, 17}, 603 * 4 * 17, TGeometryCounts{603, 4, 17}, false},
      {{4161, 16, 63}, 4161 * 1008, TGeometryCounts{1024, 16, 63}, false},  // over 504 MB
      {{603, 4, 17}, 600 * 4 * 17 + 5, TGeometryCounts{600, 4, 17}, true},  // footer claims more
      {{65535, 16, 255}, uint64_t{65535} * 16 * 255, std::nullopt, false},  // 255 sectors
      {{100, 0, 17}, 100000, std::nullopt, false},
      {{100, 4, 0}, 100000, std::nullopt, false},
      {{0, 4, 17}, 100000, std::nullopt, false},
      {{10, 4, 17}, 4 * 17 - 1, std::nullopt, false},  // not one whole cylinder
  };
  for (const Case& c : cases) {
    std::optional<TGeometryCut> cut;
    EXPECT_EQ(FitRecordedGeometry(c.footer, c.sectors, cut), c.fitted)
        << c.footer.Cylinders << "," << c.footer.Heads << "," << c.footer.Sectors;
    EXPECT_EQ(cut.has_value(), c.notice);
  }
  std::optional<TGeometryCut> cut;
  FitRecordedGeometry({603, 4, 17}, 600 * 4 * 17, cut);
  ASSERT_EQ(cut, (TGeometryCut{{603, 4, 17}, 600}));
  EXPECT_EQ(GeometryCutText(*cut),
            "the geometry the image records (603,4,17) reaches beyond the disk, which holds 600 "
            "cylinders; using 600");
}

}  // namespace
}  // namespace veldor

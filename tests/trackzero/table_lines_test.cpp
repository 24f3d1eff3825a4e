// The whole-list lines the tests hold the program's lists against.
#include "tests/support/table_lines_oracle.h"

#include <gtest/gtest.h>

#include "trackzero/track_zero.h"

namespace veldor {
namespace {

TPartitionEntry Entry(uint8_t type, uint32_t count) {
  TPartitionEntry e;
  e.SysType = type;
  e.SectorCount = count;
  return e;
}

TEST(BootTableLines, AlwaysFourLinesWithTheSlotDigit) {
  TMasterBoot mb;
  mb.SetBootSlot(1, Entry(0x06, 204800));
  mb.SetBootSlot(4, Entry(0x83, 3));
  const TLineList lines = testing::BootTableLines(mb);
  ASSERT_EQ(lines.size(), 4u);
  const std::string tail = std::string(39, ' ') + "!";
  EXPECT_EQ(lines[0], "    102400 KB BIGDOS" + tail + "1");
  EXPECT_EQ(lines[1], "         0 KB unused" + tail + "2");
  EXPECT_EQ(lines[2], "         0 KB unused" + tail + "3");
  EXPECT_EQ(lines[3], "         1 KB Linux" + tail + "4");
  EXPECT_EQ(testing::UnusedLine(), "         0 KB unused");
}

TEST(PrimaryTableLines, OneLinePerEntryRecordWithItsName) {
  TMasterBoot mb;
  TManagerImage mi;
  ComposeMasterBoot(TMasterBoot{}, mb);
  ComposeManagerImage(mb, mi);
  EXPECT_TRUE(testing::PrimaryTableLines(mb, mi).empty());

  AppendPrimaryEntry(mb, mi, Entry(0x06, 204800));
  SetEntryName(mi, 1, "DOS 6.22");
  AppendPrimaryEntry(mb, mi, Entry(0x01, 1));
  const TLineList lines = testing::PrimaryTableLines(mb, mi);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "    102400 KB BIGDOS AS DOS 6.22");
  EXPECT_EQ(lines[1], "         0 KB FAT 12 AS  FAT 12");
}

TEST(PrimaryTableLines, TwelveEntriesNeverReadRecord13) {
  TMasterBoot mb;
  TManagerImage mi;
  ComposeMasterBoot(TMasterBoot{}, mb);
  for (int k = 1; k <= 12; ++k) mb.SetPrimarySlot(k, Entry(0x04, 2));
  ComposeManagerImage(mb, mi);
  mi.Record(13)[5] = 'X';  // no bottom frame anywhere now
  const TLineList lines = testing::PrimaryTableLines(mb, mi);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[11], "         1 KB FAT 16 AS  FAT 16");
}

}  // namespace
}  // namespace veldor

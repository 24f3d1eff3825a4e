// The names the boot menu starts with are the type names, today's types included.
#include <gtest/gtest.h>

#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

TEST(DefaultMenuNames, TodaysTypesAreNamedInTheMenu) {
  const uint8_t types[] = {0x0B, 0x0C, 0x0E, 0x0F, 0x83, 0x8E, 0xA5, 0xEF, 0x9F};
  const char* names[] = {" FAT32",     " FAT32 LBA", " FAT16 LBA",  " EXTENDED LBA",    " Linux",
                         " Linux LVM", " FreeBSD",   " EFI System", " UNKNOWN TYPE 9Fh"};
  TMasterBoot mb;
  ComposeMasterBoot(TMasterBoot{}, mb);
  for (size_t i = 0; i < std::size(types); ++i) {
    TPartitionEntry e;
    e.SysType = types[i];
    e.SectorCount = 1000;
    mb.SetPrimarySlot(static_cast<int>(i) + 1, e);
  }
  TManagerImage mi;
  ComposeManagerImage(mb, mi);
  for (size_t i = 0; i < std::size(types); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(GetEntryName(mi, static_cast<int>(i) + 1), names[i]);
  }
  EXPECT_EQ(CountPrimaryEntries(mi), static_cast<int>(std::size(types)));
}

}  // namespace
}  // namespace veldor

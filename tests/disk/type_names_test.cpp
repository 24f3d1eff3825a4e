#include "disk/type_names.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(TypeName, KeepsTheNamesItAlwaysHad) {
  struct Case {
    uint8_t code;
    const char* name;
  };
  for (const Case& c :
       {Case{0x00, " unused"}, Case{0x01, " FAT 12"}, Case{0x02, " XENIX"}, Case{0x04, " FAT 16"},
        Case{0x05, " EXTENDED"}, Case{0x06, " BIGDOS"}, Case{0x07, " HPFS/NTFS"},
        Case{0x08, " Split"}, Case{0x0A, " OS/2 BOOT-MANAGER"}, Case{0x63, " UNIXWARE"},
        Case{0x64, " NETWARE286"}, Case{0x65, " NETWARE386"}, Case{0x75, " PCIX"},
        Case{0xDB, " CP/M"}, Case{0xFF, " DUMMY"}}) {
    EXPECT_EQ(TypeName(c.code), c.name) << int{c.code};
  }
}

TEST(TypeName, NamesTheTypesOfTodaysDisks) {
  struct Case {
    uint8_t code;
    const char* name;
  };
  for (const Case& c : {Case{0x07, " HPFS/NTFS"},
                        Case{0x0B, " FAT32"},
                        Case{0x0C, " FAT32 LBA"},
                        Case{0x0E, " FAT16 LBA"},
                        Case{0x0F, " EXTENDED LBA"},
                        Case{0x11, " Hidden FAT12"},
                        Case{0x14, " Hidden FAT16"},
                        Case{0x16, " Hidden BIGDOS"},
                        Case{0x1B, " Hidden FAT32"},
                        Case{0x1C, " Hidden FAT32 LBA"},
                        Case{0x1E, " Hidden FAT16 LBA"},
                        Case{0x82, " Linux swap"},
                        Case{0x83, " Linux"},
                        Case{0x85, " Linux extended"},
                        Case{0x8E, " Linux LVM"},
                        Case{0xA5, " FreeBSD"},
                        Case{0xA6, " OpenBSD"},
                        Case{0xA9, " NetBSD"},
                        Case{0xEE, " GPT protective"},
                        Case{0xEF, " EFI System"},
                        Case{0xFD, " Linux RAID"}}) {
    EXPECT_EQ(TypeName(c.code), c.name) << int{c.code};
  }
}

TEST(TypeName, ShowsAnUnknownCodeInHex) {
  EXPECT_EQ(TypeName(0x03), " UNKNOWN TYPE 03h");
  EXPECT_EQ(TypeName(0x9F), " UNKNOWN TYPE 9Fh");
  EXPECT_EQ(TypeName(0xFE), " UNKNOWN TYPE FEh");
  EXPECT_EQ(TypeName(0x10), " UNKNOWN TYPE 10h");
}

TEST(TypeName, EveryNameBeginsWithABlankAndFitsTheListColumn) {
  for (int code = 0; code < 256; ++code) {
    const std::string name = TypeName(static_cast<uint8_t>(code));
    SCOPED_TRACE(code);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name[0], ' ');
    EXPECT_NE(name[1], ' ');
    EXPECT_LE(name.size(), kTypeNameMaxLength);
  }
}

TEST(TypeList, MapsCodesToPositionsAndBack) {
  const uint8_t codes[] = {0x01, 0x02, 0x04, 0x06, 0x07, 0x08, 0x16,
                           0x63, 0x64, 0x65, 0x75, 0x82, 0xDB, 0xFF};
  for (int i = 0; i < kTypeListSize; ++i) {
    EXPECT_EQ(TypeAtListIndex(i), codes[i]);
    EXPECT_EQ(TypeListIndex(codes[i]), i);
  }
  for (int other : {0x00, 0x05, 0x0A, 0x03, 0xEE})
    EXPECT_EQ(TypeListIndex(static_cast<uint8_t>(other)), 13);
}

TEST(HexByte, GivesTwoUpperCaseDigits) {
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexByte(255), "FF");
  EXPECT_EQ(HexByte(0), "00");
  EXPECT_EQ(HexByte(0xB7), "B7");
}

TEST(TrimmedName, RemovesOnlyTrailingBlanks) {
  EXPECT_EQ(TrimmedName(std::string(40, ' ')), "");
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  EXPECT_EQ(TrimmedName(full), full);
  EXPECT_EQ(TrimmedName("DOS 6.22" + std::string(32, ' ')), "DOS 6.22");
  EXPECT_EQ(TrimmedName(std::string("A\0 ", 3) + std::string(37, ' ')), std::string("A\0", 2));
}

TEST(SizeText, IsKilobytesRightAlignedInTen) {
  EXPECT_EQ(SizeText(1), "         0");
  EXPECT_EQ(SizeText(3), "         1");
  EXPECT_EQ(SizeText(204800), "    102400");
  // Counts of 2^31 sectors and more are sizes of 1 TiB and more, never negative.
  EXPECT_EQ(SizeText(0xFFFFFFFF), "2147483647");
  EXPECT_EQ(SizeText(0x80000000u), "1073741824");
  EXPECT_EQ(RightAligned10(12345678901), "12345678901");  // wider than ten takes more
  EXPECT_EQ(RightAligned10(12345678901), "12345678901");
}

}  // namespace
}  // namespace veldor

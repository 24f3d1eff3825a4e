// The two assembled templates hold their rooms and fixed data at the layout's offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/boot/boot_disk.h"

namespace veldor::boot_test {
namespace {

// The length is explicit, so the result keeps embedded zero bytes and a comparison also covers
// terminators and padding.
std::string Bytes(const uint8_t* p, size_t n) {
  return std::string(p, p + n);
}

// 1 + 45 + 1 characters and a terminating zero make 48 bytes, the size the tests below read for a
// line or a record.
std::string Frame(char left, char fill, char right) {
  return std::string(1, left) + std::string(45, fill) + std::string(1, right) + '\0';
}

// The end is exclusive: a check up to 1FEh looks at 1FDh last and leaves the signature bytes out.
bool AllZero(const uint8_t* begin, const uint8_t* end) {
  return std::all_of(begin, end, [](uint8_t b) { return b == 0; });
}

TEST(LoaderTemplate, LoaderAreaTablesAndSignature) {
  TSector mbr = LoaderTemplate();
  const std::string message =
      "Boot-Manager kann nicht geladen werden!\r\nBoote nach Tastendruck letzte Auswahl!";
  // The search sees just the first EEh bytes, so a message that ran on into the tables would not
  // be found. Searching again from at + 1 shows that the area holds a single copy.
  std::string area = Bytes(mbr.data(), 0xEE);
  size_t at = area.find(message);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(area[at + message.size()], '\0');
  EXPECT_EQ(area.find(message, at + 1), std::string::npos);
  EXPECT_TRUE(AllZero(&mbr[0xEE], &mbr[0x1FE])) << "both tables must be empty";
  EXPECT_EQ(mbr[0x1FE], 0x55);
  EXPECT_EQ(mbr[0x1FF], 0xAA);
}

TEST(BootManagerTemplate, ProgramStartAndOptions) {
  TManagerBytes m = ManagerTemplate();
  EXPECT_EQ(m[0], 0xB8);
  EXPECT_EQ(m[1], 0x03);
  EXPECT_EQ(m[2], 0x00);
  EXPECT_EQ(m[mgr_offset::kAutobootTime], 0x60);
  EXPECT_EQ(m[mgr_offset::kDefaultEntry], 0x00);
  EXPECT_EQ(m[mgr_offset::kThruboot], 0x00);
}

TEST(BootManagerTemplate, FixedLines) {
  TManagerBytes m = ManagerTemplate();
  const uint8_t* lines = &m[mgr_offset::kFixedLines];
  EXPECT_EQ(Bytes(lines, 48), Frame('\xC9', '\xCD', '\xBB'));

  std::string title = Bytes(lines + 48, 48);
  // The pieces cover the whole line: 31 + 11 + 4 + 2 = 48 bytes, the last two being the right
  // border and the zero.
  EXPECT_EQ(title.substr(0, 31), "\xBA  Lumbe-Boot-Manager V1.6 von ");
  EXPECT_EQ(title.substr(31, 11), "VELDOR-Team");
  EXPECT_EQ(title.substr(42, 4), "    ");
  EXPECT_EQ(title.substr(46), std::string("\xBA") + '\0');

  std::string credit = Bytes(lines + 96, 48);
  EXPECT_EQ(credit, std::string("\xBA") + std::string(15, ' ') + "Freie Software" +
                        std::string(16, ' ') + "\xBA" + '\0');

  EXPECT_EQ(Bytes(lines + 144, 48),
            std::string("\xBA     Autoboot des Systemes in    Sekunden    \xBA") + '\0');
}

TEST(BootManagerTemplate, NameRecordsOfAnEmptyList) {
  TManagerBytes m = ManagerTemplate();
  // With no entries the separator line is record 0 and the bottom border follows at once as record
  // 1.
  EXPECT_EQ(Bytes(&m[RecordOffset(0)], 48), Frame('\xC7', '\xC4', '\xB6'));
  EXPECT_EQ(Bytes(&m[RecordOffset(1)], 48), Frame('\xC8', '\xCD', '\xBC'));
  EXPECT_TRUE(AllZero(&m[RecordOffset(2)], &m[0x5E7])) << "record 2 up to and including 5E6h";
  EXPECT_NE(m[mgr_offset::kProgramPart2], 0) << "program part 2 begins at 5E7h";
}

TEST(BootManagerTemplate, PairingRecordRoomIsEmptyAndPartThreeHoldsCode) {
  TManagerBytes m = ManagerTemplate();
  EXPECT_TRUE(AllZero(&m[mgr_offset::kPairingRecord], &m[mgr_offset::kProgramPart3]))
      << "the template carries no pairing record";
  EXPECT_EQ(m[mgr_offset::kProgramPart3], 0xB4) << "program part 3 begins with mov ah, 41h";
  EXPECT_EQ(m[mgr_offset::kProgramPart3 + 1], 0x41);
}

}  // namespace
}  // namespace veldor::boot_test

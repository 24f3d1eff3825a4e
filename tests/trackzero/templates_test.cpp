// The templates' data areas, checked byte by byte against the track-0 layout.
#include "trackzero/templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "trackzero/pairing_record.h"

namespace veldor {
namespace {

std::string Bytes(std::span<const uint8_t> s, size_t from, size_t count) {
  return std::string(reinterpret_cast<const char*>(s.data()) + from, count);
}

bool AllEqual(std::span<const uint8_t> s, size_t from, size_t to, uint8_t value) {
  return std::all_of(s.begin() + static_cast<ptrdiff_t>(from),
                     s.begin() + static_cast<ptrdiff_t>(to), [&](uint8_t b) { return b == value; });
}

// A frame line: left character, 45 fill characters, right character, 00h.
std::string FrameLine(char left, char fill, char right) {
  return std::string(1, left) + std::string(45, fill) + std::string(1, right) + '\0';
}

TEST(MasterBootTemplate, HoldsTheLoaderEmptyTablesAndTheSignature) {
  const auto& b = MasterBootTemplate().Bytes;
  const std::string message =
      "Boot-Manager kann nicht geladen werden!\r\nBoote nach Tastendruck letzte Auswahl!";
  const std::string loader = Bytes(b, 0, 0xEE);
  const size_t at = loader.find(message + '\0');
  EXPECT_NE(at, std::string::npos) << "the loader's message, ended by 00h";
  EXPECT_TRUE(AllEqual(b, 0x0EE, 0x1BE, 0)) << "primary table and slot 13";
  EXPECT_TRUE(AllEqual(b, 0x1BE, 0x1FE, 0)) << "boot table";
  EXPECT_EQ(b[0x1FE], 0x55);
  EXPECT_EQ(b[0x1FF], 0xAA);
}

TEST(ManagerTemplate, StartsWithMovAx3AndHoldsTheOptionDefaults) {
  const auto& b = ManagerTemplate().Bytes;
  EXPECT_EQ(b[0], 0xB8);
  EXPECT_EQ(b[1], 0x03);
  EXPECT_EQ(b[2], 0x00);
  EXPECT_EQ(b[0x283], 0x60);
  EXPECT_EQ(b[0x284], 0x00);
  EXPECT_EQ(b[0x285], 0x00);
}

TEST(ManagerTemplate, HoldsTheFourFixedLines) {
  const auto& b = ManagerTemplate().Bytes;
  EXPECT_EQ(Bytes(b, 0x286, 48), FrameLine('\xC9', '\xCD', '\xBB'));
  const std::string title = Bytes(b, 0x2B6, 48);
  EXPECT_EQ(title.substr(0, 31), "\xBA  Lumbe-Boot-Manager V1.6 von ");
  EXPECT_EQ(title.substr(46), "\xBA" + std::string(1, '\0'));
  EXPECT_EQ(title.find('\0'), 47u) << "45 printable characters between the frames";
  const std::string credit = Bytes(b, 0x2E6, 48);
  EXPECT_EQ(credit[0], '\xBA');
  EXPECT_EQ(credit.substr(46), "\xBA" + std::string(1, '\0'));
  EXPECT_EQ(credit.find('\0'), 47u);
  // Centred: the blanks on either side differ by at most one.
  const std::string inner = credit.substr(1, 45);
  const size_t left = inner.find_first_not_of(' ');
  const size_t right = 44 - inner.find_last_not_of(' ');
  ASSERT_NE(left, std::string::npos);
  EXPECT_LE(left > right ? left - right : right - left, 1u) << inner;
  EXPECT_EQ(Cp437ToUtf8(Bytes(b, 0x316, 47)), "║     Autoboot des Systemes in    Sekunden    ║");
  EXPECT_EQ(b[0x316 + 47], 0x00);
}

TEST(ManagerTemplate, HoldsAMenuOfNoEntries) {
  const auto& b = ManagerTemplate().Bytes;
  EXPECT_EQ(Bytes(b, 0x346, 48), FrameLine('\xC7', '\xC4', '\xB6')) << "record 0, the separator";
  EXPECT_EQ(Bytes(b, 0x376, 48), FrameLine('\xC8', '\xCD', '\xBC')) << "record 1, the bottom frame";
  EXPECT_EQ(b[0x3A6], 0x00) << "record 2, the end mark";
  EXPECT_TRUE(AllEqual(b, 0x3A6, 0x5E7, 0)) << "zeros up to and including 5E6h";
  EXPECT_FALSE(AllEqual(b, 0x5E7, 0x616, 0)) << "program part 2 holds code";
}

// Where the marker, the template and its check lie in the program file is checked where the
// upgrade tool finds them (tests/update/template_search_test.cpp).
TEST(ManagerTemplate, TheMarkerNamesTheRelease) {
  const auto marker = ManagerTemplateMarker();
  ASSERT_EQ(marker.size(), kManagerTemplateMarkerSize);
  EXPECT_EQ(Bytes(marker, 0, marker.size()), "VELDOR boot manager template 160");
}

// The build's CRC-32 behind the template is the one the program checks it with, as Install
// does before it uses the template.
TEST(ManagerTemplate, ItsCheckFollowsIt) {
  EXPECT_TRUE(ManagerTemplateIntact());
  // The CRC-32 of the usual check value, so that the build and the program agree on more
  // than the one template.
  const std::string text = "123456789";
  const std::vector<uint8_t> nine(text.begin(), text.end());
  EXPECT_EQ(Crc32(nine), 0xCBF43926u);
  TManagerImage damaged = ManagerTemplate();
  damaged.Bytes[0x40] ^= 0x01;
  EXPECT_NE(TemplateCheck(damaged), TemplateCheck(ManagerTemplate()));
}

}  // namespace
}  // namespace veldor

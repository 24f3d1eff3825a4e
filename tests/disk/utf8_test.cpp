#include "disk/utf8.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(Utf8, EncodesAndDecodesOneToFourBytes) {
  for (char32_t cp : {U'A', U'\u00C4', U'\u2550', U'\U0001F600'}) {
    std::string bytes;
    AppendUtf8(bytes, cp);
    size_t i = 0;
    EXPECT_EQ(NextUtf8(bytes, i), cp);
    EXPECT_EQ(i, bytes.size());
  }
  std::string s;
  AppendUtf8(s, U'\u2550');
  EXPECT_EQ(s, "═");
}

TEST(Utf8, RefusesMalformedSequencesAndMovesOnByOneByte) {
  for (const char* bad : {"\x80", "\xC3", "\xE2\x95", "\xC3(", "\xFF"}) {
    size_t i = 0;
    EXPECT_FALSE(NextUtf8(bad, i).has_value()) << bad;
    EXPECT_EQ(i, 1u);
  }
}

}  // namespace
}  // namespace veldor

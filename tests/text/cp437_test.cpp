#include "text/cp437.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(Cp437, ShowsFrameCharactersAndUmlauts) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf8("\x8E\x99\x9A\xE1"), "ÄÖÜß");
  EXPECT_EQ(Cp437ToUtf8("DOS 6.22"), "DOS 6.22");
}

TEST(Cp437, TypedTextGoesBackToCodePage437) {
  EXPECT_EQ(Utf8ToCp437("Übung ═"), std::optional<std::string>("\x9A"
                                                               "bung \xCD"));
  for (int b = 0x20; b < 0x100; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << b;
  }
  EXPECT_FALSE(Utf8ToCp437("€").has_value());
  EXPECT_FALSE(Utf8ToCp437("\xC3").has_value());
  EXPECT_FALSE(Utf8ToCp437("a\tb").has_value());
}

TEST(Cp437, OverlongFormsOfPlainCharactersAreRefused) {
  // C1 81 would be "A", C0 89 a tab, E0 81 81 "A" again: a name must not reach the boot menu
  // through a second spelling.
  for (const char* text : {"\xC1\x81", "\xC0\x89", "\xE0\x81\x81", "\xED\xA0\x80"})
    EXPECT_FALSE(Utf8ToCp437(text).has_value()) << ::testing::PrintToString(std::string(text));
}

}  // namespace
}  // namespace veldor

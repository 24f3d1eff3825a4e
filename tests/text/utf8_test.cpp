#include "text/utf8.h"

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

TEST(Utf8, DecodesTheEdgesOfEachLength) {
  const std::pair<const char*, char32_t> cases[] = {
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& [bytes, cp] : cases) {
    size_t i = 0;
    EXPECT_EQ(NextUtf8(bytes, i), cp) << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(i, std::string_view(bytes).size());
  }
}

TEST(Utf8, RefusesOverlongFormsSurrogatesAndValuesBeyondTheLast) {
  const char* bad[] = {
      "\xC0\x80",         "\xC1\x81",          // overlong "\0" and "A"
      "\xE0\x80\xAF",     "\xE0\x9F\xBF",      // overlong "/" and 7FFh
      "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF",  // overlong "/" and FFFFh
      "\xED\xA0\x80",     "\xED\xBF\xBF",      // surrogates D800h and DFFFh
      "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF",  // 110000h and 1FFFFFh
  };
  for (const char* b : bad) {
    size_t i = 0;
    EXPECT_FALSE(NextUtf8(b, i).has_value()) << testing::PrintToString(std::string(b));
    EXPECT_EQ(i, 1u);
  }
}

TEST(Utf8, AfterARefusedFormTheNextCharacterStillDecodes) {
  const std::string text =
      "\xC1\x81"
      "B";
  size_t i = 0;
  EXPECT_FALSE(NextUtf8(text, i).has_value());
  EXPECT_FALSE(NextUtf8(text, i).has_value()) << "a lone continuation byte";
  EXPECT_EQ(NextUtf8(text, i), U'B');
  EXPECT_EQ(i, text.size());
}

}  // namespace
}  // namespace veldor

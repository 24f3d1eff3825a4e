// Text for message boxes and the conversions between UTF-8 and the toolkit's wide strings.
#include "text/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldor {
namespace {

TEST(TextWrap, BreaksAtBlanksWithinTheWidth) {
  struct TCase {
    std::string Text;
    size_t Width;
    std::string Wrapped;
  };
  const TCase cases[] = {
      {"Are you sure to remove partition?", 48, "Are you sure to remove partition?"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"one two three", 7, "one two\nthree"},
      {"a verylongwordthatdoesnotfit b", 8, "a\nverylongwordthatdoesnotfit\nb"},
      {"first\nsecond line here", 6, "first\nsecond\nline\nhere"},
      {"  spaced   out  ", 20, "spaced out"},
      {"", 10, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(WrapText(c.Text, c.Width), c.Wrapped) << c.Text;
  }
}

TEST(TextWrap, SplitRowsKeepsEmptyRowsAndTheRowAfterTheLastBreak) {
  EXPECT_EQ(SplitRows(L"one\ntwo"), (std::vector<std::wstring>{L"one", L"two"}));
  EXPECT_EQ(SplitRows(L"one\n\nthree\n"), (std::vector<std::wstring>{L"one", L"", L"three", L""}));
  EXPECT_EQ(SplitRows(L""), (std::vector<std::wstring>{L""}));
}

TEST(TextWrap, Utf8AndWideRoundTrip) {
  const std::string text = "Linux \xC3\x84\xC3\xB6 \xE2\x95\x90 \xF0\x9F\x98\x80";  // Ä ö ═ 😀
  const std::wstring wide = Utf8ToWide(text);
  EXPECT_EQ(wide, (std::wstring{L'L', L'i', L'n', L'u', L'x', L' ', 0xC4, 0xF6, L' ', 0x2550, L' ',
                                static_cast<wchar_t>(0x1F600)}));
  EXPECT_EQ(WideToUtf8(wide), text);
}

TEST(TextWrap, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xC3"), (std::wstring{L'a', 0xFFFD}));
  EXPECT_EQ(Utf8ToWide("\xFF"
                       "b"),
            (std::wstring{0xFFFD, L'b'}));
  EXPECT_EQ(Utf8ToWide("\xC3(x"), (std::wstring{0xFFFD, L'(', L'x'}));
}

TEST(TextWrap, CodePage437NamesBecomeTheirCharacters) {
  EXPECT_EQ(Cp437ToWide("DOS \x8E\x94\xCD"),
            (std::wstring{L'D', L'O', L'S', L' ', 0xC4, 0xF6, 0x2550}));
}

}  // namespace
}  // namespace veldor

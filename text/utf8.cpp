#include "text/utf8.h"

#include <cstdint>

namespace veldor {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<char32_t> NextUtf8(std::string_view text, size_t& i) {
  const auto b = static_cast<uint8_t>(text[i]);
  size_t extra = 0;
  char32_t cp = 0;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1Fu;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0Fu;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07u;
  } else {
    ++i;
    return std::nullopt;
  }
  if (i + extra >= text.size() && extra > 0) {
    ++i;
    return std::nullopt;
  }
  for (size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<uint8_t>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // Each character has one encoding, the shortest: a longer form (C1 81 for "A") could slip a
  // character past a check on the bytes. UTF-16 surrogates and values beyond 10FFFFh are no
  // characters at all.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return std::nullopt;
  }
  i += extra + 1;
  return cp;
}

}  // namespace veldor

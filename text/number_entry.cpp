#include "text/number_entry.h"

namespace veldor {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    const size_t digits = text.size() - i;
    if (digits == 0 || digits > 8) return std::nullopt;
    for (; i < text.size(); ++i) {
      const int v = HexValue(text[i]);
      if (v < 0) return std::nullopt;
      magnitude = (magnitude << 4) | static_cast<uint32_t>(v);
    }
  } else {
    if (i == text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      if (value > 0x7FFFFFFFu) return std::nullopt;
    }
    magnitude = static_cast<uint32_t>(value);
  }
  const uint32_t bits = negative ? 0u - magnitude : magnitude;
  return static_cast<int32_t>(bits);
}

}  // namespace veldor

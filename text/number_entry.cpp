#include "text/number_entry.h"

namespace veldor {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct TScan {
  TNumberFault Fault = TNumberFault::None;
  int32_t Value = 0;
};

TScan Scan(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Every character is looked at before a value is found too large, so that "99999999999x" is
  // no number rather than a large one.
  bool tooLarge = false;
  uint32_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    const size_t digits = text.size() - i;
    if (digits == 0) return {TNumberFault::NotANumber};
    tooLarge = digits > 8;
    for (; i < text.size(); ++i) {
      const int v = HexValue(text[i]);
      if (v < 0) return {TNumberFault::NotANumber};
      magnitude = (magnitude << 4) | static_cast<uint32_t>(v);
    }
  } else {
    if (i == text.size()) return {TNumberFault::NotANumber};
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return {TNumberFault::NotANumber};
      if (!tooLarge) value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      tooLarge = tooLarge || value > 0x7FFFFFFFu;
    }
    magnitude = static_cast<uint32_t>(value);
  }
  if (tooLarge) return {TNumberFault::TooLarge};
  const uint32_t bits = negative ? 0u - magnitude : magnitude;
  return {TNumberFault::None, static_cast<int32_t>(bits)};
}

}  // namespace

std::optional<int32_t> ConvertNumber(std::string_view text) {
  const TScan scan = Scan(text);
  if (scan.Fault != TNumberFault::None) return std::nullopt;
  return scan.Value;
}

TNumberFault NumberFault(std::string_view text) {
  return Scan(text).Fault;
}

}  // namespace veldor

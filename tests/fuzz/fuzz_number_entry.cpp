// The number conversion on any text: never crashes, and what it accepts is what a plain
// reference reading of the same text gives.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/number_entry.h"

namespace {

std::optional<int64_t> Reference(std::string_view t) {
  size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  const std::string_view digits = t.substr(i);
  if (digits.empty() || (base == 16 && digits.size() > 8)) return std::nullopt;
  int64_t v = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * base + d;
    if (base == 10 && v > INT32_MAX) return std::nullopt;
  }
  uint32_t bits = static_cast<uint32_t>(v);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto got = veldor::ConvertNumber(text);
  const auto want = Reference(text);
  if (got.has_value() != want.has_value() || (got && *got != *want)) std::abort();
  return 0;
}

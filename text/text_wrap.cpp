#include "text/text_wrap.h"

#include <cstdint>

#include "text/cp437.h"
#include "text/utf8.h"

namespace veldor {
namespace {

void WrapParagraph(std::string_view text, size_t width, std::string& out) {
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) break;
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(i, end - i);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line;
      out += '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    i = end;
  }
  out += line;
}

}  // namespace

std::vector<std::wstring> SplitRows(std::wstring_view text) {
  std::vector<std::wstring> rows;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L'\n', start);
    rows.emplace_back(text.substr(start, end == std::wstring_view::npos ? end : end - start));
    if (end == std::wstring_view::npos) return rows;
    start = end + 1;
  }
}

std::string WrapText(std::string_view text, size_t width) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    WrapParagraph(text.substr(start, nl == std::string_view::npos ? nl : nl - start), width, out);
    if (nl == std::string_view::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return out;
}

std::wstring Utf8ToWide(std::string_view s) {
  std::wstring out;
  for (size_t i = 0; i < s.size();) {
    const std::optional<char32_t> cp = NextUtf8(s, i);
    out += cp ? static_cast<wchar_t>(*cp) : L'\xFFFD';
  }
  return out;
}

std::string WideToUtf8(std::wstring_view w) {
  std::string out;
  for (const wchar_t wc : w) AppendUtf8(out, static_cast<char32_t>(wc));
  return out;
}

std::wstring Cp437ToWide(std::string_view cp437) {
  std::wstring out;
  out.reserve(cp437.size());
  for (const char c : cp437) out += static_cast<wchar_t>(Cp437ToCodePoint(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace veldor

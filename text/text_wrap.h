// Text for boxes of a fixed width, and UTF-8 to and from the wide strings of the toolkit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veldor {

// Breaks text into lines of at most width characters at blanks, joined by '\n'. A word longer
// than width stands on a line of its own; line breaks in the text are kept.
std::string WrapText(std::string_view text, size_t width);

// The rows of a text broken at '\n': one more than it has breaks.
std::vector<std::wstring> SplitRows(std::wstring_view text);

// UTF-8 to wide characters and back, independent of the locale. Bytes that are not valid
// UTF-8 become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Code page 437 bytes (the names in track 0) as wide characters for the screen.
std::wstring Cp437ToWide(std::string_view cp437);

}  // namespace veldor

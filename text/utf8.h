// UTF-8, the encoding of today's terminals, one character at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veldor {

// Appends the character in one to four bytes.
void AppendUtf8(std::string& out, char32_t cp);

// The character that starts at text[i]; i moves past it. Nothing for a malformed or cut-off
// sequence, an overlong form, a UTF-16 surrogate or a value beyond 10FFFFh, and i then moves
// on by one byte.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& i);

}  // namespace veldor

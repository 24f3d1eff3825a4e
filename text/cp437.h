// Code page 437, the character set of the boot manager's screen lines and entry names, to and
// from the UTF-8 of today's terminals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldor {

// The Unicode code point of a code page 437 byte (control range shown as its glyphs).
char32_t Cp437ToCodePoint(uint8_t byte);

// Each byte of the text converted and written as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 text as code page 437 bytes; nothing when a character has no code page 437 form or the
// text is not valid UTF-8.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

}  // namespace veldor

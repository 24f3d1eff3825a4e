// Partition type names, the type list of the edit dialog, and the small text helpers that the
// list lines are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldor {

inline constexpr int kTypeListSize = 14;

// Display name of a type code; every name begins with a blank and has at most
// kTypeNameMaxLength characters. Unknown codes read " UNKNOWN TYPE " and the code in hex
// ("9Fh").
inline constexpr size_t kTypeNameMaxLength = 18;
std::string TypeName(uint8_t type);

// Position 0..13 in the edit dialog's type list; every code not in positions 0..12 gives 13.
int TypeListIndex(uint8_t type);
// The code at a position 0..13 (positions outside give the code of position 13).
uint8_t TypeAtListIndex(int index);

// Two upper-case hexadecimal digits.
std::string HexByte(uint8_t value);

// The 40-character name field without its trailing blanks; only 20h is removed.
std::string TrimmedName(std::string_view field);

// SectorCount div 2 (the count is unsigned: up to 2 TiB), right-aligned in ten characters.
std::string SizeText(uint32_t sectorCount);

// A number right-aligned in ten characters (wider numbers take more).
std::string RightAligned10(int64_t value);

}  // namespace veldor

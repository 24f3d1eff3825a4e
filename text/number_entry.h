// The one conversion of every number the user types: leading blanks, an optional sign, then
// decimal digits or '$' and hexadecimal digits, nothing after them. 32-bit signed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veldor {

// Nothing when the text is not a number by that rule, or a decimal value is above 2147483647,
// or a hexadecimal value has more than eight digits. Hexadecimal values wrap to 32 bits
// ($FFFFFFFF is -1). Callers check their own ranges.
std::optional<int32_t> ConvertNumber(std::string_view text);

// Why ConvertNumber gives nothing for a text: it is no number by the rule above, or it is one
// but too large to hold; None when it gives a value.
enum class TNumberFault { None, NotANumber, TooLarge };
TNumberFault NumberFault(std::string_view text);

}  // namespace veldor

// The widgets' command ids: what a box's button ends it with, and what F10 and Alt-X of the
// top-row and status lines send to the dialog on top. They keep the values the library gives
// them; ui/command_map.h says what each means to the behaviour code.
#pragma once

#include <cstdint>

namespace veldor::ui {

using TCommand = uint16_t;

inline constexpr TCommand cmQuit = 1;
inline constexpr TCommand cmOK = 10;
inline constexpr TCommand cmCancel = 11;
inline constexpr TCommand cmYes = 12;
inline constexpr TCommand cmNo = 13;
inline constexpr TCommand cmAbout = 216;

}  // namespace veldor::ui

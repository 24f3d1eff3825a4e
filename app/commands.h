// Command numbers of the program and of its dialogs; the library's own keep their values.
#pragma once

#include <cstdint>

namespace veldor {

using TCommand = uint16_t;

inline constexpr TCommand cmQuit = 1;
inline constexpr TCommand cmOK = 10;
inline constexpr TCommand cmCancel = 11;
inline constexpr TCommand cmYes = 12;
inline constexpr TCommand cmNo = 13;

inline constexpr TCommand cmAdd = 200;
inline constexpr TCommand cmCheck = 201;
inline constexpr TCommand cmEdit = 204;
inline constexpr TCommand cmEditOk = 205;
inline constexpr TCommand cmRemove = 206;
inline constexpr TCommand cmReload = 207;
inline constexpr TCommand cmSave = 208;
inline constexpr TCommand cmDummy = 209;
inline constexpr TCommand cmInstall = 210;
inline constexpr TCommand cmMoveRight = 211;
inline constexpr TCommand cmMoveLeft = 212;
inline constexpr TCommand cmInstallOk = 213;
inline constexpr TCommand cmDeinstall = 214;
inline constexpr TCommand cmAbout = 216;
inline constexpr TCommand cmTag = 220;
inline constexpr TCommand cmOptions = 222;

}  // namespace veldor

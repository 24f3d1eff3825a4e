// What the terminal hands the widgets: keys (printable characters, named keys, Alt+key) and
// left clicks, in screen cells counted from 0.
#pragma once

#include <cstdint>

namespace veldor::ui {

// A key: a printable character is its code point; named keys lie above Unicode; Alt+key adds
// kAlt to the key.
using TKeyCode = uint32_t;

namespace key {
inline constexpr TKeyCode kNamed = 0x110000;
inline constexpr TKeyCode kEnter = kNamed + 1;
inline constexpr TKeyCode kTab = kNamed + 2;
inline constexpr TKeyCode kBackTab = kNamed + 3;
inline constexpr TKeyCode kEsc = kNamed + 4;
inline constexpr TKeyCode kBackspace = kNamed + 5;
inline constexpr TKeyCode kDelete = kNamed + 6;
inline constexpr TKeyCode kInsert = kNamed + 7;
inline constexpr TKeyCode kHome = kNamed + 8;
inline constexpr TKeyCode kEnd = kNamed + 9;
inline constexpr TKeyCode kUp = kNamed + 10;
inline constexpr TKeyCode kDown = kNamed + 11;
inline constexpr TKeyCode kLeft = kNamed + 12;
inline constexpr TKeyCode kRight = kNamed + 13;
inline constexpr TKeyCode kPageUp = kNamed + 14;
inline constexpr TKeyCode kPageDown = kNamed + 15;
inline constexpr TKeyCode kF1 = kNamed + 0x100;  // kF1 + n - 1 is Fn
inline constexpr TKeyCode kF10 = kF1 + 9;
inline constexpr TKeyCode kAlt = 0x1000000;

constexpr TKeyCode F(int n) {
  return kF1 + static_cast<TKeyCode>(n - 1);
}
constexpr TKeyCode Alt(TKeyCode k) {
  return k | kAlt;
}
// A terminal whose Alt sets the eighth bit (meta) sends Alt+c as the character c + 80h: for
// such a character the Alt key it may stand for, else 0. Whether it is that key or the
// character itself is for the receiver to decide (a hot key wins).
constexpr TKeyCode MetaAlt(TKeyCode k) {
  return k >= 0xA0 && k <= 0xFE ? Alt(k - 0x80) : 0;
}
// A character a line edit takes: printable and without Alt.
constexpr bool IsPrintable(TKeyCode k) {
  return k >= 0x20 && k < kNamed && k != 0x7F;
}
}  // namespace key

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TEvent {
  enum class TKind { None, Key, Click, Resize };
  TKind Kind = TKind::None;
  TKeyCode Key = 0;
  TPoint Where;  // screen cell of a click

  static TEvent KeyPress(TKeyCode k) { return {TKind::Key, k, {}}; }
  static TEvent ClickAt(int x, int y) { return {TKind::Click, 0, {x, y}}; }
};

}  // namespace veldor::ui

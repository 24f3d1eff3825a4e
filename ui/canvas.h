// The screen as the widgets draw it: a grid of cells, each a character and the role it plays
// (button face, list line, frame, ...). The terminal turns roles into colours, or into
// bold/reverse on a monochrome terminal; tests read the grid directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/events.h"

namespace veldor::ui {

enum class TRole : uint8_t {
  Desktop,
  MenuLine,  // the top-row line and the status line
  MenuLineHot,
  Dialog,  // a dialog's background and static text
  Frame,
  FramePassive,  // the frame of a dialog under another one
  Title,         // the title of the dialog on top
  Label,
  LabelHot,
  LabelFocused,  // the label of the control that has the focus
  Button,
  ButtonHot,
  ButtonDefault,
  ButtonDefaultHot,
  ButtonFocused,
  ButtonFocusedHot,
  ButtonDisabled,
  ButtonShadow,
  Shadow,
  List,
  ListFocused,   // the focused line of the list that has the focus
  ListSelected,  // the focused line of a list that has not
  ScrollBar,
  Input,
  InputSelected,  // the text of an input line while it is selected
  InputArrow,
  Cluster,
  ClusterFocused,
  Count
};

// Box-drawing and block characters the widgets use; the terminal draws them through its own
// line set where it has one.
namespace glyph {
inline constexpr wchar_t kHorizontal = L'\u2500';
inline constexpr wchar_t kVertical = L'\u2502';
inline constexpr wchar_t kTopLeft = L'\u250C';
inline constexpr wchar_t kTopRight = L'\u2510';
inline constexpr wchar_t kBottomLeft = L'\u2514';
inline constexpr wchar_t kBottomRight = L'\u2518';
inline constexpr wchar_t kLowerHalf = L'\u2584';
inline constexpr wchar_t kUpperHalf = L'\u2580';
inline constexpr wchar_t kLightShade = L'\u2591';
inline constexpr wchar_t kMediumShade = L'\u2592';
inline constexpr wchar_t kSquare = L'\u25A0';
inline constexpr wchar_t kUpArrow = L'\u25B2';
inline constexpr wchar_t kDownArrow = L'\u25BC';
inline constexpr wchar_t kLeftArrow = L'\u25C4';
inline constexpr wchar_t kRightArrow = L'\u25BA';
inline constexpr wchar_t kBullet = L'\u2022';
}  // namespace glyph

struct TCell {
  wchar_t Ch = L' ';
  TRole Role = TRole::Desktop;
  friend bool operator==(const TCell&, const TCell&) = default;
};

// Bounds (AX, AY)-(BX, BY): columns and rows from 0, B exclusive.
struct TRect {
  int AX = 0, AY = 0, BX = 0, BY = 0;
  int Width() const { return BX - AX; }
  int Height() const { return BY - AY; }
  bool Contains(TPoint p) const { return p.X >= AX && p.X < BX && p.Y >= AY && p.Y < BY; }
  TRect Moved(int dx, int dy) const { return {AX + dx, AY + dy, BX + dx, BY + dy}; }
  TRect Intersect(const TRect& o) const;
  friend bool operator==(const TRect&, const TRect&) = default;
};

class TCanvas {
 public:
  TCanvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  void Resize(int width, int height);

  // Drawing is clipped to the clip rectangle (the whole canvas unless set).
  void SetClip(const TRect& clip);
  void ResetClip();

  void Put(int x, int y, wchar_t ch, TRole role);
  // Text from (x, y), at most maxWidth cells (all of it when negative).
  void Text(int x, int y, std::wstring_view text, TRole role, int maxWidth = -1);
  // A text with ~hot~ letters: those in hotRole. Returns the cells written.
  int MarkedText(int x, int y, std::wstring_view text, TRole role, TRole hotRole,
                 int maxWidth = -1);
  void Fill(const TRect& r, wchar_t ch, TRole role);
  void Frame(const TRect& r, TRole role);
  // Darkens the cells of r, keeping their characters (a window's shadow).
  void Shade(const TRect& r);

  const TCell& At(int x, int y) const;
  // The characters of a row from x, count cells, as a wide string.
  std::wstring RowText(int y, int x = 0, int count = -1) const;

 private:
  bool Visible(int x, int y) const;
  int width_, height_;
  TRect clip_;
  std::vector<TCell> cells_;
};

// "~S~ave": the plain text ("Save") and the hot key (lower-case 's'; 0 for none).
std::wstring PlainText(std::wstring_view marked);
wchar_t HotKeyOf(std::wstring_view marked);
// Number of cells a marked text takes.
int MarkedWidth(std::wstring_view marked);

}  // namespace veldor::ui

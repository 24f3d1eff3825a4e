// The screen as bytes for a terminal: what the canvas shows that the terminal does not, sent
// with the fewest bytes the terminal's own capabilities allow. The writer keeps the cells it
// has sent and, per frame, sends only the cells that differ: the cheapest cursor move to each
// (absolute, relative, or printing over cells that already hold the same), a colour change
// only for the half that changes, runs of one character repeated or erased where the terminal
// can, and frame lines in the terminal's line set where it has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/canvas.h"

namespace veldor::ui {

// What a terminal can do, as its terminal description says: the capability strings (empty
// where it lacks one, parameters in terminfo's notation) and its flags.
struct TTermCaps {
  std::string CursorAddress, RowAddress, ColumnAddress, CursorRight, CursorRightOne, CursorLeftOne,
      CarriageReturn, CursorDownOne, Home;
  std::string Clear, ClearToEnd, EraseChars, Repeat;
  std::string SetForeground, SetBackground, OriginalColours, ExitAttributes, Bold, Reverse,
      Underline;
  std::string EnterLineSet, ExitLineSet;
  std::string CursorInvisible, CursorVisible;
  std::string AutoMarginsOff, AutoMarginsOn;
  int Colours = 0;                // 0: none (bold, reverse and underline stand in for them)
  bool BackColourErase = false;   // erasing fills with the current background colour
  bool AutoMargins = false;       // a character in the last column moves on to the next row
  bool WrapPending = false;       // ... only once the next character comes (xterm, vt100)
  bool MoveInAttributes = false;  // the cursor may move with bold or reverse on
  bool Utf8 = false;              // the locale's characters are UTF-8
  // The line-set characters of the frame glyphs (in the order of kLineGlyphs), 0 where the
  // line set has none or cannot be used (no line set, or one a UTF-8 terminal breaks).
  std::string LineSet = std::string(6, '\0');
};

// The frame glyphs the line set can stand for, in the order of TTermCaps::LineSet.
inline constexpr wchar_t kLineGlyphs[6] = {glyph::kHorizontal, glyph::kVertical,
                                           glyph::kTopLeft,    glyph::kTopRight,
                                           glyph::kBottomLeft, glyph::kBottomRight};

// How a cell looks on the terminal: colours (-1: the terminal's own) and attributes.
struct TLook {
  int16_t Fg = -1, Bg = -1;
  bool Bold = false, Reverse = false, Underline = false;
  friend bool operator==(const TLook&, const TLook&) = default;
};

// A cell as the terminal shows it: a character as sent (a code point, or a line-set byte) and
// its look.
struct TShownCell {
  char32_t Ch = U' ';
  bool LineSet = false;
  TLook Look;
  friend bool operator==(const TShownCell&, const TShownCell&) = default;
};

class TScreenWriter {
 public:
  // Appends a capability string to the output, with the delays it names where the terminal
  // needs them; the default appends it as it is.
  using TPut = void (*)(std::string& out, const std::string& capability);

  explicit TScreenWriter(TTermCaps caps, TPut put = nullptr);

  // The bytes that turn the screen the terminal shows into the canvas's top-left
  // width x height cells, the cursor at `cursor` (hidden when none or outside).
  std::string Frame(const TCanvas& canvas, int width, int height, std::optional<TPoint> cursor);
  // What the terminal shows is no longer known (resized, or given back to the shell a while):
  // the next frame clears it and draws all.
  void Forget();
  // The bytes that leave the terminal in its plain state: the line set off, attributes and
  // colours back to the terminal's own. What it shows is then unknown.
  std::string Plain();

  const TLook& LookOf(TRole role) const { return looks_[static_cast<size_t>(role)]; }
  TShownCell Shown(const TCell& cell) const;

 private:
  enum class TAt { Unknown, Known, PendingWrap };
  void Put(const std::string& capability);
  std::string Param(const std::string& capability, int a, int b = 0) const;
  void ClearScreen(const TCanvas& canvas, int width, int height);
  // Moves the cursor to (x, y); forPrint: a character is printed there next, so a wrap due
  // from the end of the row above takes it there.
  void MoveTo(int x, int y, bool forPrint);
  void PlainAttributes();
  std::string Reprint(int to) const;
  std::string Repeated(const TShownCell& cell, int count) const;
  void SetLook(const TLook& look);
  void SetLineSet(bool on);
  void Print(int x, int y, int count, const TShownCell& cell);
  void Erase(int x, int y, int count, bool toEnd, const TLook& look);
  bool Erasable(const TShownCell& cell) const;
  std::string Encoded(char32_t ch) const;
  void AfterPrint(int x, int y);
  TShownCell& At(int x, int y) { return shown_[static_cast<size_t>(y * width_ + x)]; }
  const TShownCell& At(int x, int y) const { return shown_[static_cast<size_t>(y * width_ + x)]; }

  TTermCaps caps_;
  TPut put_;
  std::vector<TLook> looks_;
  std::string out_;
  // What the terminal shows; empty while unknown.
  int width_ = 0, height_ = 0;
  std::vector<TShownCell> shown_;
  // The terminal's state: cursor, pen, line set, cursor visibility.
  TAt at_ = TAt::Unknown;
  int x_ = 0, y_ = 0;
  bool penKnown_ = false;
  TLook pen_;
  bool coloursKnown_ = false;
  bool lineSetKnown_ = false, lineSet_ = false;
  std::optional<bool> cursorShown_;
};

}  // namespace veldor::ui

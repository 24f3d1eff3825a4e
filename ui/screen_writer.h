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
#include <string_view>
#include <vector>

#include "ui/canvas.h"

namespace veldor::ui {

// What a terminal can do, as its terminal description says: the capability strings (empty
// where it lacks one, parameters in terminfo's notation) and its flags.
struct TTermCaps {
  std::string CursorAddress, RowAddress, ColumnAddress, CursorRight, CursorRightOne, CursorLeft,
      CursorLeftOne, CarriageReturn, CursorDown, CursorDownOne, CursorUp, CursorUpOne, Home;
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
  bool DownKeepsColumn = false;   // CursorDownOne keeps the column (no line feed translation)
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

// A space without reverse or underline shows only its background: its foreground, bold and
// character set cannot be seen.
inline bool ShowsOnlyBackground(const TShownCell& c) {
  return c.Ch == U' ' && !c.LineSet && !c.Look.Reverse && !c.Look.Underline;
}

// Whether two cells look the same on the screen: equal, or blanks on the same background.
inline bool LooksAlike(const TShownCell& a, const TShownCell& b) {
  if (a == b) return true;
  return ShowsOnlyBackground(a) && ShowsOnlyBackground(b) && a.Look.Bg == b.Look.Bg;
}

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
  // What the terminal shows and the state it is in, as far as the bytes sent so far tell.
  struct TState {
    std::string Out;                // the bytes of the frame being made
    std::vector<TShownCell> Shown;  // empty while unknown
    TAt At = TAt::Unknown;
    int X = 0, Y = 0;
    bool PenKnown = false, ColoursKnown = false;
    TLook Pen;
    bool LineSetKnown = false, LineSet = false;
    std::optional<bool> CursorShown;
  };
  // A cursor move: capabilities, with cells printed again (sent as they are) before or after.
  struct TMove {
    std::string Before, Capabilities, After;
    size_t Cost() const { return Before.size() + Capabilities.size() + After.size(); }
  };
  // Where the cursor is, as far as the bytes sent so far tell.
  struct TCursor {
    TAt At = TAt::Unknown;
    int X = 0, Y = 0;
  };
  // The pen and character set the terminal is in, as the row optimiser tells them apart.
  struct TPen {
    TLook Look;
    bool Known = false, ColoursKnown = false;
    friend bool operator==(const TPen&, const TPen&) = default;
  };
  // One step of the row optimiser: how it reached a state.
  enum class TStepKind : uint8_t { None, Enter, Print, Erase, EraseToEnd, Skip };
  struct TStep {
    TStepKind Kind = TStepKind::None;
    uint8_t FromPen = 0, FromSet = 0, FromWrap = 0;  // the state it came from
    int16_t FromX = 0;
    int16_t Count = 0;   // cells printed or erased; Enter: the end of the row before
    int16_t Target = 0;  // Erase: where the cursor goes next (-1: the row ends)
    uint8_t Pen = 0;     // Print, Erase: the pen it is done in
  };
  // A way a row can end: the cursor, pen and set then, and how it came about.
  struct TRowEnd {
    uint32_t Cost = 0;
    TCursor Cursor;
    uint8_t Pen = 0, Set = 0;
    int16_t X = 0;  // the state it leaves from ...
    uint8_t StatePen = 0, StateSet = 0, StateWrap = 0;
    TStep Last;  // ... and the step that ends the row there
  };

  void Put(const std::string& capability);
  std::string Param(const std::string& capability, int a, int b = 0) const;
  // The parameterised capabilities formatted once per size of the screen.
  void CacheParameters();
  std::string_view CursorAddress(int x, int y) const;
  void ClearScreen(const std::vector<TShownCell>& want);
  // The changed cells of the frame, row after row, each row in the fewest bytes its cells,
  // the cursor, pen and character set allow: a search over the cells of each row for the
  // cheapest mix of printing (over unchanged cells too), repeats, erases and moves, from each
  // of the ways the row before can end.
  // only: the cells of this look alone must be drawn (the others may be, on the way); with
  // background, those of its background.
  void DrawRows(const std::vector<TShownCell>& want, const TLook* only = nullptr,
                bool background = false);
  // The narrow upright runs of cells of a look (a frame's sides, a shadow), each down its
  // column.
  void DrawStrokes(const std::vector<TShownCell>& want, const TLook& only);
  // The changed cells of the frame, each time the run that costs least from where the last
  // one left the cursor, the pen and the character set.
  void DrawNearestFirst(const std::vector<TShownCell>& want);
  // A run of changed cells in one row, of one look and character set.
  struct TSegment {
    int Y, From, To;
    std::optional<bool> Set;  // the character set its cells need; none: either will do
  };
  std::vector<TSegment> Segments(const std::vector<TShownCell>& want) const;
  // The changed cells of row y from `from` to `to`.
  void DrawSpan(const std::vector<TShownCell>& want, int y, int from, int to);
  void ShowCursor(std::optional<TPoint> cursor);
  // Changed blanks take the look of the changed characters beside them on their background
  // (their foreground cannot be seen), so that one pen draws both.
  void LookAlongBlanks(std::vector<TShownCell>& want) const;
  // The cheapest way to the cell (x, y); forPrint: a character is printed there next, so a
  // wrap due from the end of the row above takes it there.
  TMove BestMove(const TCursor& from, int x, int y, bool forPrint, bool reprint = true) const;
  // What a move along the row from x to `to` (to the right) costs at least.
  size_t AlongCost(int x, int to, int y) const;
  void MoveTo(int x, int y, bool forPrint);
  // The cells of row y from `from` to `to` printed again, where that moves the cursor over
  // them (they are in the pen and character set in use); empty where it cannot.
  std::string Reprint(int y, int from, int to) const;
  // What turns the pen into look: the attributes off first where one must go.
  std::vector<std::string> LookChange(const TLook& look, bool& reset) const;
  std::vector<std::string> LookChange(const TPen& pen, const TLook& look, bool& reset) const;
  // The pen and set after a change of the pen `pen` (index) to `look`, and what it costs.
  struct TPenChange {
    uint32_t Cost;
    uint8_t Pen;
    bool Reset;
  };
  TPenChange PenChange(uint8_t pen, uint8_t lookPen);
  uint8_t PenIndex(const TPen& pen);
  size_t LookCost(const TLook& look) const;
  void PlainAttributes();
  void SetLook(const TLook& look);
  void SetLineSet(bool on);
  std::string Repeated(const TShownCell& cell, int count) const;
  // Prints the cell count times in look (a blank's own, or one it looks alike in).
  void Print(int x, int y, int count, const TShownCell& cell, const TLook& look);
  void Print(int x, int y, int count, const TShownCell& cell) {
    Print(x, y, count, cell, cell.Look);
  }
  void Erase(int x, int y, int count, bool toEnd, const TLook& look);
  // Whether a blank printed or erased in the pen looks like the cell: the pen's background
  // is the cell's, and it has neither reverse nor underline.
  static bool BlankFits(const TPen& pen, const TShownCell& cell);
  // The look to print the cell in: the pen as it is where the cell is a blank that fits it.
  TLook PenFor(const TShownCell& cell) const;
  bool Erasable(const TShownCell& cell) const;
  // The character set (line set or not) the cell must be printed in; none where it looks the
  // same in both.
  std::optional<bool> SetOf(const TShownCell& cell) const;
  std::string Encoded(char32_t ch) const;
  void AfterPrint(int x, int y);
  TShownCell& At(int x, int y) { return s_.Shown[static_cast<size_t>(y * width_ + x)]; }
  const TShownCell& At(int x, int y) const { return s_.Shown[static_cast<size_t>(y * width_ + x)]; }

  TTermCaps caps_;
  TPut put_;
  std::vector<TLook> looks_;
  int width_ = 0, height_ = 0;
  TState s_;
  bool bothSets_ = false;        // plain ASCII below the letters prints the same in the line set
  bool resetLeavesSet_ = false;  // turning the attributes off also leaves the line set
  bool countedMoves_ = true;     // moves left, up and down by a count are among the ways
  bool eraseTies_ = false;  // a blank run that ends a span is erased where printing costs the same
  // The row optimiser's pens, and the changes between them found so far.
  std::vector<TPen> pens_;
  std::vector<std::vector<TPenChange>> penChanges_;
  // The optimiser's work for each row of a frame, kept until the frame goes out.
  struct TRowWork {
    int Y = 0, MinX = 0, Last = 0;
    std::vector<uint8_t> Pens;  // the row's pens (indices into pens_)
    std::vector<TStep> Nodes, WrapNodes;
    std::vector<TRowEnd> Ends;
  };
  std::vector<TRowWork> rowWork_;
  std::vector<uint32_t> costs_, wrapCosts_;  // of the states of the row at hand
  std::vector<uint8_t> differs_, must_;      // per cell of the row at hand
  std::vector<int> turn_;
  std::string cup_;              // the cursor addresses of all cells, ...
  std::vector<uint32_t> cupAt_;  // ... each from here to the next
  std::vector<std::string> hpa_, vpa_, cuf_, cub_, cud_, cuu_, ech_, repeat_;
  std::vector<std::string> foreground_, background_;
};

}  // namespace veldor::ui

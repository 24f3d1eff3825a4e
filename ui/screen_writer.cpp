#include "ui/screen_writer.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <utility>

#include <ncursesw/term.h>

#include "ui/palette.h"

namespace veldor::ui {

namespace {

// The stand-ins for the frame glyphs (in the order of kLineGlyphs) on a terminal that has
// neither a line set nor UTF-8.
constexpr char kLineStandIns[6] = {'-', '|', '+', '+', '+', '+'};

// The plain stand-in for a character a terminal without UTF-8 has no form for.
char32_t PlainForm(wchar_t ch) {
  switch (ch) {
    case glyph::kLowerHalf:
    case glyph::kUpperHalf:
    case glyph::kLightShade:
      return U' ';
    case glyph::kMediumShade:
      return U'#';
    case glyph::kSquare:
    case glyph::kBullet:
      return U'*';
    case glyph::kUpArrow:
      return U'^';
    case glyph::kDownArrow:
      return U'v';
    case glyph::kLeftArrow:
      return U'<';
    case glyph::kRightArrow:
      return U'>';
    default:
      return ch < 0x80 ? static_cast<char32_t>(ch) : U'?';
  }
}

// ESC [ parameters m: a colour or attribute change that can share one sequence with others.
bool IsSelectGraphic(const std::string& s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  return std::all_of(s.begin() + 2, s.end() - 1,
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

}  // namespace

TScreenWriter::TScreenWriter(TTermCaps caps, TPut put) : caps_(std::move(caps)), put_(put) {
  looks_.resize(static_cast<size_t>(TRole::Count));
  for (size_t i = 0; i < looks_.size(); ++i) {
    const TColours& c = ColoursOf(static_cast<TRole>(i));
    TLook look;
    if (caps_.Colours >= 8) {
      int fg = c.Foreground, bg = c.Background;
      if (caps_.Colours < 16) {
        // Eight colours: bright foregrounds are bold, backgrounds take their dark form.
        if (fg >= 8) {
          fg -= 8;
          look.Bold = true;
        }
        bg &= 7;
      }
      look.Fg = static_cast<int16_t>(fg);
      look.Bg = static_cast<int16_t>(bg);
    } else {
      look.Bold = c.Bold;
      look.Reverse = c.Reverse;
      look.Underline = c.Underline;
    }
    looks_[i] = look;
  }
}

TShownCell TScreenWriter::Shown(const TCell& cell) const {
  const wchar_t ch = cell.Ch < 0x20 || cell.Ch == 0x7F ? L' ' : cell.Ch;
  TShownCell shown;
  shown.Look = LookOf(cell.Role);
  for (size_t i = 0; i < std::size(kLineGlyphs); ++i) {
    if (ch != kLineGlyphs[i]) continue;
    if (caps_.LineSet[i] != '\0') {
      shown.Ch = static_cast<unsigned char>(caps_.LineSet[i]);
      shown.LineSet = true;
      return shown;
    }
    if (!caps_.Utf8) {
      shown.Ch = static_cast<unsigned char>(kLineStandIns[i]);
      return shown;
    }
  }
  if (!caps_.Utf8) {
    shown.Ch = PlainForm(ch);
    return shown;
  }
  // Every cell is one column wide: a character that takes none or two would shift the row.
  const int cellWidth = ch < 0x80 ? 1 : wcwidth(ch);
  shown.Ch = cellWidth == 0 || cellWidth > 1 ? U'?' : static_cast<char32_t>(ch);
  return shown;
}

void TScreenWriter::Put(const std::string& capability) {
  if (capability.empty()) return;
  if (put_ != nullptr)
    put_(out_, capability);
  else
    out_ += capability;
}

std::string TScreenWriter::Param(const std::string& capability, int a, int b) const {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), a, b);
  return s != nullptr ? s : "";
}

std::string TScreenWriter::Encoded(char32_t ch) const {
  std::string s;
  if (ch < 0x80 || !caps_.Utf8) {
    s += static_cast<char>(ch);
  } else if (ch < 0x800) {
    s += static_cast<char>(0xC0 | (ch >> 6));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    s += static_cast<char>(0xE0 | (ch >> 12));
    s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (ch >> 18));
    s += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return s;
}

std::string TScreenWriter::Frame(const TCanvas& canvas, int width, int height,
                                 std::optional<TPoint> cursor) {
  out_.clear();
  width = std::max(0, std::min(width, canvas.Width()));
  height = std::max(0, std::min(height, canvas.Height()));
  if (shown_.empty() || width != width_ || height != height_) ClearScreen(canvas, width, height);
  std::vector<TShownCell> want(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    int last = -1;
    for (int x = 0; x < width; ++x) {
      want[static_cast<size_t>(x)] = Shown(canvas.At(x, y));
      if (!(want[static_cast<size_t>(x)] == At(x, y))) last = x;
    }
    int x = 0;
    while (x <= last) {
      const TShownCell& cell = want[static_cast<size_t>(x)];
      if (cell == At(x, y)) {
        ++x;
        continue;
      }
      // The run of this same cell from x; it ends at its last cell that changes.
      int same = x + 1;
      while (same < width && want[static_cast<size_t>(same)] == cell) ++same;
      int end = same;
      while (end > x + 1 && want[static_cast<size_t>(end - 1)] == At(end - 1, y)) --end;
      const int count = end - x;
      // A character in the bottom-right cell scrolls a terminal that wraps at once.
      const bool scrolls =
          y == height - 1 && end == width && caps_.AutoMargins && !caps_.WrapPending;
      if (Erasable(cell)) {
        const std::string printed = Repeated(cell, count);
        const bool toEnd = same == width && !caps_.ClearToEnd.empty();
        if (toEnd && caps_.ClearToEnd.size() < printed.size()) {
          MoveTo(x, y, false);
          Erase(x, y, width - x, true, cell.Look);
          break;
        }
        if (!caps_.EraseChars.empty()) {
          // Erasing leaves the cursor where it was: what comes after in the row costs a move.
          const std::string erase = Param(caps_.EraseChars, count);
          const size_t after = end > last ? 0 : Param(caps_.CursorRight, count).size();
          if (erase.size() + after < printed.size() || scrolls) {
            MoveTo(x, y, false);
            Erase(x, y, count, false, cell.Look);
            x = end;
            continue;
          }
        }
      }
      if (scrolls) {
        if (caps_.AutoMarginsOff.empty() || caps_.AutoMarginsOn.empty()) {
          // Left as it is: the row before it is all that can be drawn.
          if (count > 1) {
            MoveTo(x, y, true);
            Print(x, y, count - 1, cell);
          }
          break;
        }
        MoveTo(x, y, true);
        Put(caps_.AutoMarginsOff);
        Print(x, y, count, cell);
        Put(caps_.AutoMarginsOn);
        at_ = TAt::Unknown;
        break;
      }
      MoveTo(x, y, true);
      Print(x, y, count, cell);
      x = end;
    }
  }
  if (cursor && cursor->X >= 0 && cursor->X < width && cursor->Y >= 0 && cursor->Y < height) {
    MoveTo(cursor->X, cursor->Y, false);
    if (cursorShown_ != true) Put(caps_.CursorVisible);
    cursorShown_ = true;
  } else {
    if (cursorShown_ != false) Put(caps_.CursorInvisible);
    cursorShown_ = false;
  }
  return std::move(out_);
}

void TScreenWriter::ClearScreen(const TCanvas& canvas, int width, int height) {
  width_ = width;
  height_ = height;
  // Cleared in the look most blank cells have, where the terminal erases in it.
  std::map<std::tuple<int, int, bool>, std::pair<int, TLook>> blanks;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TShownCell cell = Shown(canvas.At(x, y));
      if (!Erasable(cell)) continue;
      auto& [n, look] = blanks[{cell.Look.Fg, cell.Look.Bg, cell.Look.Bold}];
      ++n;
      look = cell.Look;
    }
  TLook fill;
  int most = 0;
  for (const auto& [key, counted] : blanks)
    if (counted.first > most) {
      most = counted.first;
      fill = counted.second;
    }
  SetLook(fill);
  TShownCell cleared;
  cleared.Look = pen_;
  if (caps_.Clear.empty()) {
    // Nothing clears it: every cell counts as unknown, so that all are drawn.
    cleared.Ch = 0;
    at_ = TAt::Unknown;
  } else {
    Put(caps_.Clear);
    at_ = TAt::Known;
    x_ = y_ = 0;
  }
  shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), cleared);
}

bool TScreenWriter::Erasable(const TShownCell& cell) const {
  return cell.Ch == U' ' && !cell.LineSet && !cell.Look.Reverse && !cell.Look.Underline &&
         (caps_.BackColourErase || cell.Look.Bg < 0);
}

void TScreenWriter::PlainAttributes() {
  Put(caps_.ExitAttributes);
  pen_ = TLook{};
  penKnown_ = true;
  coloursKnown_ = false;
  // Where turning the attributes off also leaves the line set (xterm), it is off now.
  if (!caps_.ExitLineSet.empty() &&
      caps_.ExitAttributes.find(caps_.ExitLineSet) != std::string::npos) {
    lineSet_ = false;
    lineSetKnown_ = true;
  }
}

void TScreenWriter::SetLook(const TLook& look) {
  if (penKnown_ && pen_ == look && (coloursKnown_ || look.Fg < 0)) return;
  // Attributes go off only all together.
  if (!penKnown_ || (pen_.Bold && !look.Bold) || (pen_.Reverse && !look.Reverse) ||
      (pen_.Underline && !look.Underline))
    PlainAttributes();
  std::vector<std::string> parts;
  if (look.Bold && !pen_.Bold) parts.push_back(caps_.Bold);
  if (look.Reverse && !pen_.Reverse) parts.push_back(caps_.Reverse);
  if (look.Underline && !pen_.Underline) parts.push_back(caps_.Underline);
  if (look.Fg >= 0 && (!coloursKnown_ || pen_.Fg != look.Fg))
    parts.push_back(Param(caps_.SetForeground, look.Fg));
  if (look.Bg >= 0 && (!coloursKnown_ || pen_.Bg != look.Bg))
    parts.push_back(Param(caps_.SetBackground, look.Bg));
  if (look.Fg >= 0) coloursKnown_ = true;
  pen_ = look;
  std::erase_if(parts, [](const std::string& p) { return p.empty(); });
  // Several ESC [ ... m changes are one sequence with all their parameters.
  if (parts.size() > 1 && std::all_of(parts.begin(), parts.end(), IsSelectGraphic)) {
    std::string merged = "\033[";
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) merged += ';';
      merged += parts[i].substr(2, parts[i].size() - 3);
    }
    parts = {merged + "m"};
  }
  for (const std::string& p : parts) Put(p);
}

void TScreenWriter::SetLineSet(bool on) {
  if (lineSetKnown_ && lineSet_ == on) return;
  Put(on ? caps_.EnterLineSet : caps_.ExitLineSet);
  lineSet_ = on;
  lineSetKnown_ = true;
}

std::string TScreenWriter::Reprint(int to) const {
  // The cells from the cursor to `to` already show what they should: printing them again
  // moves the cursor, when they are in the pen and character set now in use.
  std::string s;
  if (!penKnown_ || !lineSetKnown_) return s;
  for (int x = x_; x < to; ++x) {
    const TShownCell& c = At(x, y_);
    if (c.Ch == 0 || !(c.Look == pen_) || c.LineSet != lineSet_) return {};
    s += Encoded(c.Ch);
  }
  return s;
}

void TScreenWriter::MoveTo(int x, int y, bool forPrint) {
  if (at_ == TAt::Known && x_ == x && y_ == y) return;
  // The character due after the last column lands at the start of the next row.
  if (forPrint && at_ == TAt::PendingWrap && x == 0 && y == y_ + 1) return;
  if (!caps_.MoveInAttributes && penKnown_ && (pen_.Bold || pen_.Reverse || pen_.Underline))
    PlainAttributes();
  std::string best = Param(caps_.CursorAddress, y, x);
  bool raw = false;
  const auto consider = [&](std::string s, bool isText = false) {
    if (s.empty()) return;
    if (best.empty() || s.size() < best.size()) {
      best = std::move(s);
      raw = isText;
    }
  };
  if (x == 0 && y == 0) consider(caps_.Home);
  if (at_ == TAt::Known) {
    if (y == y_) {
      consider(Param(caps_.ColumnAddress, x));
      if (x > x_) {
        consider(x - x_ == 1 ? caps_.CursorRightOne : Param(caps_.CursorRight, x - x_));
        consider(Reprint(x), true);
      } else if (x < x_ && x_ - x <= 4 && !caps_.CursorLeftOne.empty()) {
        std::string left;
        for (int i = x; i < x_; ++i) left += caps_.CursorLeftOne;
        consider(left);
      }
      if (x == 0) consider(caps_.CarriageReturn);
    } else {
      if (x == x_) consider(Param(caps_.RowAddress, y));
      if (x == 0 && !caps_.CarriageReturn.empty()) {
        // A carriage return, then down: the column is 0 whether or not a line feed also
        // returns the carriage.
        if (y > y_ && y - y_ <= 3 && !caps_.CursorDownOne.empty()) {
          std::string down = caps_.CarriageReturn;
          for (int i = y_; i < y; ++i) down += caps_.CursorDownOne;
          consider(down);
        }
        if (!caps_.RowAddress.empty()) consider(caps_.CarriageReturn + Param(caps_.RowAddress, y));
      }
    }
  }
  if (best.empty() && !caps_.Home.empty()) {
    // No cursor addressing: home, then down and right one at a time.
    best = caps_.Home;
    for (int i = 0; i < y; ++i) best += caps_.CursorDownOne;
    for (int i = 0; i < x; ++i) best += caps_.CursorRightOne;
  }
  if (raw)
    out_ += best;
  else
    Put(best);
  at_ = TAt::Known;
  x_ = x;
  y_ = y;
}

std::string TScreenWriter::Repeated(const TShownCell& cell, int count) const {
  const std::string one = Encoded(cell.Ch);
  std::string plain;
  for (int i = 0; i < count; ++i) plain += one;
  if (count < 2 || caps_.Repeat.empty()) return plain;
  // The repeat sequence names its character first: formatted with two stand-ins, the rest
  // is the same, and the character goes in front of it in its own encoding.
  const std::string a = Param(caps_.Repeat, 'x', count), b = Param(caps_.Repeat, 'y', count);
  if (a.empty() || a.size() != b.size() || a[0] != 'x' || b[0] != 'y' ||
      a.compare(1, std::string::npos, b, 1) != 0)
    return plain;
  std::string repeated = one + a.substr(1);
  return repeated.size() < plain.size() ? repeated : plain;
}

void TScreenWriter::Print(int x, int y, int count, const TShownCell& cell) {
  SetLook(cell.Look);
  SetLineSet(cell.LineSet);
  // libvterm (before 0.2) takes a repeat that ends next to the last column for one that
  // reached it, and wraps the next character: such a run ends with a plain character.
  if (count > 2 && x + count == width_ - 1)
    out_ += Repeated(cell, count - 1) + Encoded(cell.Ch);
  else
    out_ += Repeated(cell, count);
  for (int i = 0; i < count; ++i) At(x + i, y) = cell;
  AfterPrint(x + count - 1, y);
}

void TScreenWriter::AfterPrint(int x, int y) {
  if (x < width_ - 1) {
    at_ = TAt::Known;
    x_ = x + 1;
    y_ = y;
  } else if (!caps_.AutoMargins) {
    at_ = TAt::Unknown;
  } else if (caps_.WrapPending) {
    at_ = TAt::PendingWrap;
    x_ = x;
    y_ = y;
  } else if (y + 1 < height_) {
    at_ = TAt::Known;
    x_ = 0;
    y_ = y + 1;
  } else {
    at_ = TAt::Unknown;
  }
}

void TScreenWriter::Erase(int x, int y, int count, bool toEnd, const TLook& look) {
  SetLook(look);
  Put(toEnd ? caps_.ClearToEnd : Param(caps_.EraseChars, count));
  TShownCell blank;
  blank.Look = pen_;
  for (int i = 0; i < count; ++i) At(x + i, y) = blank;
}

void TScreenWriter::Forget() {
  shown_.clear();
  at_ = TAt::Unknown;
  penKnown_ = false;
  lineSetKnown_ = false;
  cursorShown_.reset();
}

std::string TScreenWriter::Plain() {
  out_.clear();
  if ((lineSet_ || !lineSetKnown_) &&
      caps_.ExitAttributes.find(caps_.ExitLineSet) == std::string::npos)
    Put(caps_.ExitLineSet);
  Put(caps_.ExitAttributes);
  if (coloursKnown_) Put(caps_.OriginalColours);
  Forget();
  coloursKnown_ = false;
  return std::move(out_);
}

}  // namespace veldor::ui

#include "ui/screen_writer.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>

#include <ncursesw/term.h>

#include "text/utf8.h"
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
    const TColours c = ColoursOf(static_cast<TRole>(i), caps_.Colours);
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
  // The line set of the VT100 draws its lines with the lower-case letters and leaves space,
  // digits, capitals and punctuation as they are.
  bothSets_ =
      std::any_of(caps_.LineSet.begin(), caps_.LineSet.end(), [](char c) { return c != '\0'; }) &&
      std::all_of(caps_.LineSet.begin(), caps_.LineSet.end(),
                  [](char c) { return c == '\0' || (c >= 0x60 && c <= 0x7E); });
  for (int c = 0; c < 16; ++c) {
    foreground_.push_back(Param(caps_.SetForeground, c));
    background_.push_back(Param(caps_.SetBackground, c));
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
    put_(s_.Out, capability);
  else
    s_.Out += capability;
}

std::string TScreenWriter::Param(const std::string& capability, int a, int b) const {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), a, b);
  return s != nullptr ? s : "";
}

std::string TScreenWriter::Encoded(char32_t ch) const {
  std::string s;
  if (ch < 0x80 || !caps_.Utf8)
    s += static_cast<char>(ch);
  else
    AppendUtf8(s, ch);
  return s;
}

void TScreenWriter::CacheParameters() {
  cup_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), std::string());
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      cup_[static_cast<size_t>(y * width_ + x)] = Param(caps_.CursorAddress, y, x);
  hpa_.clear();
  cuf_.clear();
  cub_.clear();
  ech_.clear();
  repeat_.clear();
  for (int n = 0; n <= width_; ++n) {
    hpa_.push_back(Param(caps_.ColumnAddress, n));
    cuf_.push_back(n == 1 && !caps_.CursorRightOne.empty() ? caps_.CursorRightOne
                                                           : Param(caps_.CursorRight, n));
    cub_.push_back(Param(caps_.CursorLeft, n));
    ech_.push_back(Param(caps_.EraseChars, n));
    // The repeat sequence names its character first: formatted with two stand-ins, the rest
    // is the same, and the character goes in front of that rest in its own encoding.
    const std::string a = Param(caps_.Repeat, 'x', n), b = Param(caps_.Repeat, 'y', n);
    const bool usable = n >= 2 && !a.empty() && a.size() == b.size() && a[0] == 'x' &&
                        b[0] == 'y' && a.compare(1, std::string::npos, b, 1) == 0;
    repeat_.push_back(usable ? a.substr(1) : std::string());
  }
  vpa_.clear();
  cud_.clear();
  cuu_.clear();
  for (int n = 0; n < height_; ++n) {
    vpa_.push_back(Param(caps_.RowAddress, n));
    cud_.push_back(Param(caps_.CursorDown, n));
    cuu_.push_back(Param(caps_.CursorUp, n));
  }
}

const std::string& TScreenWriter::CursorAddress(int x, int y) const {
  return cup_[static_cast<size_t>(y * width_ + x)];
}

std::string TScreenWriter::Frame(const TCanvas& canvas, int width, int height,
                                 std::optional<TPoint> cursor) {
  s_.Out.clear();
  width = std::max(0, std::min(width, canvas.Width()));
  height = std::max(0, std::min(height, canvas.Height()));
  std::vector<TShownCell> want(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      want[static_cast<size_t>(y * width + x)] = Shown(canvas.At(x, y));
  if (s_.Shown.empty() || width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    CacheParameters();
    ClearScreen(want);
  }
  // Three orders of the same cells (row after row; the cheapest next run, with a change of
  // colours counting once or twice what a move does), each with and without moves by a count
  // (which change what run is nearest) and with blank runs that end a span erased or printed
  // where both cost the same; the one that takes fewest bytes goes out.
  const TState start = s_;
  std::optional<TState> best;
  for (int attempt = 0; attempt < 12; ++attempt) {
    const int order = attempt / 4;
    eraseTies_ = attempt % 2 == 1;
    countedMoves_ = attempt % 4 >= 2;
    s_ = start;
    if (order == 0)
      DrawRows(want);
    else
      DrawNearestFirst(want, static_cast<size_t>(order));
    ShowCursor(cursor);
    if (!best || s_.Out.size() < best->Out.size()) best = std::move(s_);
  }
  s_ = std::move(*best);
  std::string out = std::move(s_.Out);
  s_.Out.clear();
  return out;
}

void TScreenWriter::ShowCursor(std::optional<TPoint> cursor) {
  if (cursor && cursor->X >= 0 && cursor->X < width_ && cursor->Y >= 0 && cursor->Y < height_) {
    MoveTo(cursor->X, cursor->Y, false);
    if (s_.CursorShown != true) Put(caps_.CursorVisible);
    s_.CursorShown = true;
  } else {
    if (s_.CursorShown != false) Put(caps_.CursorInvisible);
    s_.CursorShown = false;
  }
}

void TScreenWriter::DrawRows(const std::vector<TShownCell>& want) {
  for (int y = 0; y < height_; ++y) DrawSpan(want, y, 0, width_);
}

std::vector<TScreenWriter::TSegment> TScreenWriter::Segments(
    const std::vector<TShownCell>& want) const {
  std::vector<TSegment> segments;
  for (int y = 0; y < height_; ++y) {
    const TShownCell* row = &want[static_cast<size_t>(y * width_)];
    for (int x = 0; x < width_;) {
      if (row[x] == At(x, y)) {
        ++x;
        continue;
      }
      const int from = x;
      // A run of cells that print the same in either set needs no switch of set.
      std::optional<bool> set;
      while (x < width_ && !(row[x] == At(x, y)) && row[x].Look == row[from].Look &&
             row[x].LineSet == row[from].LineSet) {
        if (!set) set = SetOf(row[x]);
        ++x;
      }
      segments.push_back({y, from, x, set});
    }
  }
  return segments;
}

void TScreenWriter::DrawNearestFirst(const std::vector<TShownCell>& want, size_t lookWeight) {
  const std::vector<TSegment> segments = Segments(want);
  std::vector<std::vector<size_t>> byRow(static_cast<size_t>(height_));
  for (size_t i = 0; i < segments.size(); ++i)
    byRow[static_cast<size_t>(segments[i].Y)].push_back(i);
  std::vector<bool> done(segments.size(), false);
  std::vector<std::pair<TLook, size_t>> lookCosts;
  for (size_t left = segments.size(); left > 0; --left) {
    // What each look costs from the pen now, worked out once per look.
    lookCosts.clear();
    size_t best = SIZE_MAX, bestCost = SIZE_MAX;
    const auto consider = [&](size_t i) {
      if (done[i]) return;
      const TSegment& g = segments[i];
      const TShownCell& first = want[static_cast<size_t>(g.Y * width_ + g.From)];
      auto known = std::find_if(lookCosts.begin(), lookCosts.end(),
                                [&](const auto& c) { return c.first == first.Look; });
      if (known == lookCosts.end()) {
        lookCosts.emplace_back(first.Look, LookCost(first.Look));
        known = lookCosts.end() - 1;
      }
      size_t cost = known->second;
      if (g.Set && (!s_.LineSetKnown || s_.LineSet != *g.Set))
        cost += (*g.Set ? caps_.EnterLineSet : caps_.ExitLineSet).size();
      cost *= lookWeight;
      // Of two that cost the same, the one first in the rows wins.
      if (cost > bestCost || (cost == bestCost && i > best)) return;
      cost += BestMove(g.From, g.Y, true).Cost();
      if (cost < bestCost || (cost == bestCost && i < best)) {
        best = i;
        bestCost = cost;
      }
    };
    // Rows outwards from the cursor's, as long as the move there alone can cost less than
    // the best so far: a row away takes at least a byte a row, or three to go home.
    const bool placed = s_.At != TAt::Unknown;
    const int centre = placed ? s_.Y : 0;
    for (int d = 0; d < height_ + centre; ++d) {
      const bool wrapRow = d == 1 && s_.At == TAt::PendingWrap;
      const size_t leastMove =
          d == 0 || wrapRow || !placed ? 0 : static_cast<size_t>(std::min(d, 3));
      if (best != SIZE_MAX && leastMove > bestCost) break;
      for (const int y : {centre - d, centre + d}) {
        if (y < 0 || y >= height_ || (d == 0 && y != centre)) continue;
        for (const size_t i : byRow[static_cast<size_t>(y)]) consider(i);
      }
    }
    done[best] = true;
    DrawSpan(want, segments[best].Y, segments[best].From, segments[best].To);
  }
}

void TScreenWriter::DrawSpan(const std::vector<TShownCell>& want, int y, int from, int to) {
  const TShownCell* row = &want[static_cast<size_t>(y * width_)];
  int last = -1;
  for (int x = from; x < to; ++x)
    if (!(row[x] == At(x, y))) last = x;
  int x = from;
  while (x <= last) {
    const TShownCell& cell = row[x];
    if (cell == At(x, y)) {
      ++x;
      continue;
    }
    // The run of this same cell from x; it ends at its last cell that changes.
    int same = x + 1;
    while (same < width_ && row[same] == cell) ++same;
    int end = std::min(same, to);
    while (end > x + 1 && row[end - 1] == At(end - 1, y)) --end;
    const int count = end - x;
    // A character in the bottom-right cell scrolls a terminal that wraps at once.
    const bool scrolls =
        y == height_ - 1 && end == width_ && caps_.AutoMargins && !caps_.WrapPending;
    if (Erasable(cell)) {
      const size_t printed = Repeated(cell, count).size();
      const bool toEnd = same == width_ && !caps_.ClearToEnd.empty();
      if (toEnd && caps_.ClearToEnd.size() < printed) {
        MoveTo(x, y, false);
        Erase(x, y, width_ - x, true, cell.Look);
        break;
      }
      if (!caps_.EraseChars.empty()) {
        // Erasing leaves the cursor where it was: what comes after in the row costs a move.
        // At the end of the span the cursor moves on anyway; of two that cost the same, erasing
        // leaves it where the run starts (nearer a column below), printing where it ends.
        const size_t after = end > last ? 0 : cuf_[static_cast<size_t>(count)].size();
        const size_t erased = ech_[static_cast<size_t>(count)].size() + after;
        if (erased < printed || (eraseTies_ && end > last && erased == printed) || scrolls) {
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
      s_.At = TAt::Unknown;
      break;
    }
    MoveTo(x, y, true);
    Print(x, y, count, cell);
    x = end;
  }
}

void TScreenWriter::ClearScreen(const std::vector<TShownCell>& want) {
  // Cleared in the look most blank cells have, where the terminal erases in it.
  std::vector<std::pair<TLook, int>> blanks;
  for (const TShownCell& cell : want) {
    if (!Erasable(cell)) continue;
    auto it = std::find_if(blanks.begin(), blanks.end(),
                           [&](const auto& b) { return b.first == cell.Look; });
    if (it == blanks.end())
      blanks.emplace_back(cell.Look, 1);
    else
      ++it->second;
  }
  TLook fill;
  int most = 0;
  for (const auto& [look, n] : blanks)
    if (n > most) {
      most = n;
      fill = look;
    }
  SetLook(fill);
  TShownCell cleared;
  cleared.Look = s_.Pen;
  if (caps_.Clear.empty()) {
    // Nothing clears it: every cell counts as unknown, so that all are drawn.
    cleared.Ch = 0;
    s_.At = TAt::Unknown;
  } else {
    Put(caps_.Clear);
    s_.At = TAt::Known;
    s_.X = s_.Y = 0;
  }
  s_.Shown.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), cleared);
}

std::optional<bool> TScreenWriter::SetOf(const TShownCell& cell) const {
  if (bothSets_ && !cell.LineSet && cell.Ch >= 0x20 && cell.Ch < 0x5F) return std::nullopt;
  return cell.LineSet;
}

bool TScreenWriter::Erasable(const TShownCell& cell) const {
  return cell.Ch == U' ' && !cell.LineSet && !cell.Look.Reverse && !cell.Look.Underline &&
         (caps_.BackColourErase || cell.Look.Bg < 0);
}

void TScreenWriter::PlainAttributes() {
  Put(caps_.ExitAttributes);
  s_.Pen = TLook{};
  s_.PenKnown = true;
  s_.ColoursKnown = false;
  // Where turning the attributes off also leaves the line set (xterm), it is off now.
  if (!caps_.ExitLineSet.empty() &&
      caps_.ExitAttributes.find(caps_.ExitLineSet) != std::string::npos) {
    s_.LineSet = false;
    s_.LineSetKnown = true;
  }
}

std::vector<std::string> TScreenWriter::LookChange(const TLook& look, bool& reset) const {
  std::vector<std::string> parts;
  reset = false;
  if (s_.PenKnown && s_.Pen == look && (s_.ColoursKnown || look.Fg < 0)) return parts;
  // Attributes go off only all together.
  reset = !s_.PenKnown || (s_.Pen.Bold && !look.Bold) || (s_.Pen.Reverse && !look.Reverse) ||
          (s_.Pen.Underline && !look.Underline);
  const TLook pen = reset ? TLook{} : s_.Pen;
  const bool coloursKnown = !reset && s_.ColoursKnown;
  if (look.Bold && !pen.Bold) parts.push_back(caps_.Bold);
  if (look.Reverse && !pen.Reverse) parts.push_back(caps_.Reverse);
  if (look.Underline && !pen.Underline) parts.push_back(caps_.Underline);
  const auto colour = [](const std::vector<std::string>& cached, const std::string& cap, int c) {
    return c < static_cast<int>(cached.size()) ? cached[static_cast<size_t>(c)]
                                               : std::string(tiparm(cap.c_str(), c));
  };
  if (look.Fg >= 0 && (!coloursKnown || pen.Fg != look.Fg))
    parts.push_back(colour(foreground_, caps_.SetForeground, look.Fg));
  if (look.Bg >= 0 && (!coloursKnown || pen.Bg != look.Bg))
    parts.push_back(colour(background_, caps_.SetBackground, look.Bg));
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
  return parts;
}

size_t TScreenWriter::LookCost(const TLook& look) const {
  bool reset = false;
  size_t cost = 0;
  for (const std::string& p : LookChange(look, reset)) cost += p.size();
  return cost + (reset ? caps_.ExitAttributes.size() : 0);
}

void TScreenWriter::SetLook(const TLook& look) {
  bool reset = false;
  const std::vector<std::string> parts = LookChange(look, reset);
  if (reset) PlainAttributes();
  for (const std::string& p : parts) Put(p);
  s_.Pen = look;
  s_.PenKnown = true;
  if (look.Fg >= 0) s_.ColoursKnown = true;
}

void TScreenWriter::SetLineSet(bool on) {
  if (s_.LineSetKnown && s_.LineSet == on) return;
  Put(on ? caps_.EnterLineSet : caps_.ExitLineSet);
  s_.LineSet = on;
  s_.LineSetKnown = true;
}

std::string TScreenWriter::Reprint(int y, int from, int to) const {
  // Only a few: further on a move of its own costs less.
  constexpr int kMost = 8;
  std::string s;
  if (!s_.PenKnown || !s_.LineSetKnown || to - from > kMost) return s;
  for (int x = from; x < to; ++x) {
    const TShownCell& c = At(x, y);
    const std::optional<bool> set = SetOf(c);
    if (c.Ch == 0 || !(c.Look == s_.Pen) || (set && *set != s_.LineSet)) return {};
    s += Encoded(c.Ch);
  }
  return s;
}

TScreenWriter::TMove TScreenWriter::BestMove(int x, int y, bool forPrint) const {
  TMove best;
  if (s_.At == TAt::Known && s_.X == x && s_.Y == y) return best;
  // The character due after the last column lands at the start of the next row.
  if (forPrint && s_.At == TAt::PendingWrap && x == 0 && y == s_.Y + 1) return best;
  best.Capabilities = CursorAddress(x, y);
  const auto consider = [&best](TMove m) {
    if (m.Cost() == 0) return;
    if (best.Cost() == 0 || m.Cost() < best.Cost()) best = std::move(m);
  };
  if (x == 0 && y == 0) consider({"", caps_.Home, ""});
  if (s_.At == TAt::Known) {
    // Along the row (on the cursor's row, or on the target's after a vertical move), then
    // up or down keeping the column.
    const auto along = [&](int row, int fromX, bool before) {
      std::vector<TMove> ways;
      if (fromX == x) {
        ways.push_back({});
        return ways;
      }
      ways.push_back({"", hpa_[static_cast<size_t>(x)], ""});
      if (x > fromX) {
        ways.push_back({"", cuf_[static_cast<size_t>(x - fromX)], ""});
        const std::string again = Reprint(row, fromX, x);
        if (!again.empty()) ways.push_back(before ? TMove{again, "", ""} : TMove{"", "", again});
      } else {
        if (countedMoves_) ways.push_back({"", cub_[static_cast<size_t>(fromX - x)], ""});
        if (fromX - x <= 4 && !caps_.CursorLeftOne.empty()) {
          std::string left;
          for (int i = x; i < fromX; ++i) left += caps_.CursorLeftOne;
          ways.push_back({"", left, ""});
        }
      }
      if (x == 0) ways.push_back({"", caps_.CarriageReturn, ""});
      std::erase_if(ways, [](const TMove& m) { return m.Cost() == 0; });
      return ways;
    };
    std::vector<std::string> vertical;
    if (y == s_.Y) {
      vertical.push_back("");
    } else {
      vertical.push_back(vpa_[static_cast<size_t>(y)]);
      // A counted move up or down never scrolls and keeps the column on every terminal.
      if (countedMoves_)
        vertical.push_back(y > s_.Y ? cud_[static_cast<size_t>(y - s_.Y)]
                                    : cuu_[static_cast<size_t>(s_.Y - y)]);
      if (y > s_.Y && y - s_.Y <= 4 && caps_.DownKeepsColumn && !caps_.CursorDownOne.empty()) {
        std::string down;
        for (int i = s_.Y; i < y; ++i) down += caps_.CursorDownOne;
        vertical.push_back(down);
      }
      if (y < s_.Y && s_.Y - y <= 2 && !caps_.CursorUpOne.empty()) {
        std::string up;
        for (int i = y; i < s_.Y; ++i) up += caps_.CursorUpOne;
        vertical.push_back(up);
      }
      std::erase_if(vertical, [](const std::string& v) { return v.empty(); });
    }
    for (const std::string& v : vertical) {
      for (TMove h : along(s_.Y, s_.X, true)) {
        h.Capabilities += v;
        consider(std::move(h));
      }
      if (y != s_.Y) {
        for (TMove h : along(y, s_.X, false)) {
          h.Capabilities = v + h.Capabilities;
          consider(std::move(h));
        }
      }
    }
    // A carriage return, then down: the column is 0 whether or not a line feed also returns
    // the carriage.
    if (x == 0 && y > s_.Y && y - s_.Y <= 3 && !caps_.CarriageReturn.empty() &&
        !caps_.CursorDownOne.empty()) {
      std::string down = caps_.CarriageReturn;
      for (int i = s_.Y; i < y; ++i) down += caps_.CursorDownOne;
      consider({"", down, ""});
    }
  }
  if (best.Cost() == 0 && !caps_.Home.empty()) {
    // No cursor addressing: home, then down and right one at a time.
    std::string way = caps_.Home;
    for (int i = 0; i < y; ++i) way += caps_.CursorDownOne;
    for (int i = 0; i < x; ++i) way += caps_.CursorRightOne;
    best.Capabilities = way;
  }
  return best;
}

void TScreenWriter::MoveTo(int x, int y, bool forPrint) {
  if (s_.At == TAt::Known && s_.X == x && s_.Y == y) return;
  if (forPrint && s_.At == TAt::PendingWrap && x == 0 && y == s_.Y + 1) return;
  if (!caps_.MoveInAttributes && s_.PenKnown && (s_.Pen.Bold || s_.Pen.Reverse || s_.Pen.Underline))
    PlainAttributes();
  const TMove m = BestMove(x, y, forPrint);
  s_.Out += m.Before;
  Put(m.Capabilities);
  s_.Out += m.After;
  s_.At = TAt::Known;
  s_.X = x;
  s_.Y = y;
}

std::string TScreenWriter::Repeated(const TShownCell& cell, int count) const {
  const std::string one = Encoded(cell.Ch);
  std::string plain;
  for (int i = 0; i < count; ++i) plain += one;
  // Only a character of one byte is repeated: tmux, for one, drops a repeat that follows a
  // character of several UTF-8 bytes, and the row would come out short.
  if (count < 2 || one.size() != 1 || static_cast<size_t>(count) >= repeat_.size() ||
      repeat_[static_cast<size_t>(count)].empty())
    return plain;
  std::string repeated = one + repeat_[static_cast<size_t>(count)];
  return repeated.size() < plain.size() ? repeated : plain;
}

void TScreenWriter::Print(int x, int y, int count, const TShownCell& cell) {
  SetLook(cell.Look);
  const std::optional<bool> set = SetOf(cell);
  if (set || !s_.LineSetKnown) SetLineSet(set.value_or(false));
  // libvterm (before 0.2) takes a repeat that ends next to the last column for one that
  // reached it, and wraps the next character: such a run ends with a plain character.
  if (count > 2 && x + count == width_ - 1)
    s_.Out += Repeated(cell, count - 1) + Encoded(cell.Ch);
  else
    s_.Out += Repeated(cell, count);
  for (int i = 0; i < count; ++i) At(x + i, y) = cell;
  AfterPrint(x + count - 1, y);
}

void TScreenWriter::AfterPrint(int x, int y) {
  if (x < width_ - 1) {
    s_.At = TAt::Known;
    s_.X = x + 1;
    s_.Y = y;
  } else if (!caps_.AutoMargins) {
    s_.At = TAt::Unknown;
  } else if (caps_.WrapPending) {
    s_.At = TAt::PendingWrap;
    s_.X = x;
    s_.Y = y;
  } else if (y + 1 < height_) {
    s_.At = TAt::Known;
    s_.X = 0;
    s_.Y = y + 1;
  } else {
    s_.At = TAt::Unknown;
  }
}

void TScreenWriter::Erase(int x, int y, int count, bool toEnd, const TLook& look) {
  SetLook(look);
  Put(toEnd ? caps_.ClearToEnd : ech_[static_cast<size_t>(count)]);
  TShownCell blank;
  blank.Look = s_.Pen;
  for (int i = 0; i < count; ++i) At(x + i, y) = blank;
}

void TScreenWriter::Forget() {
  s_.Shown.clear();
  s_.At = TAt::Unknown;
  s_.PenKnown = false;
  s_.LineSetKnown = false;
  s_.CursorShown.reset();
}

std::string TScreenWriter::Plain() {
  s_.Out.clear();
  if ((s_.LineSet || !s_.LineSetKnown) &&
      caps_.ExitAttributes.find(caps_.ExitLineSet) == std::string::npos)
    Put(caps_.ExitLineSet);
  Put(caps_.ExitAttributes);
  if (s_.ColoursKnown) Put(caps_.OriginalColours);
  Forget();
  s_.ColoursKnown = false;
  std::string out = std::move(s_.Out);
  s_.Out.clear();
  return out;
}

}  // namespace veldor::ui

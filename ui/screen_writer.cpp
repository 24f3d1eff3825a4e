#include "ui/screen_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <span>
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
// The cost of a state the row optimiser has not reached.
constexpr uint32_t kUnreached = UINT32_MAX / 4;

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
  resetLeavesSet_ = !caps_.ExitLineSet.empty() &&
                    caps_.ExitAttributes.find(caps_.ExitLineSet) != std::string::npos;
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
  // The addresses of all cells one after the other, each found by where it starts.
  cup_.clear();
  cupAt_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) + 1, 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      cup_ += Param(caps_.CursorAddress, y, x);
      cupAt_[static_cast<size_t>(y * width_ + x) + 1] = static_cast<uint32_t>(cup_.size());
    }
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

std::string_view TScreenWriter::CursorAddress(int x, int y) const {
  const size_t i = static_cast<size_t>(y * width_ + x);
  return std::string_view(cup_).substr(cupAt_[i], cupAt_[i + 1] - cupAt_[i]);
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
  LookAlongBlanks(want);
  // Several plans for the same cells, the one that takes fewest bytes goes out: row after
  // row, each row at its cheapest, for one look after the other (the narrow upright strokes
  // of each down their columns first, or not); and run after run, each time the cheapest
  // from where the cursor, pen and set are, with and without moves by a count (which change
  // what run is nearest) and with blank runs that end a span erased or printed where both
  // cost the same.
  const TState start = s_;
  std::optional<TState> best;
  const auto keep = [&] {
    ShowCursor(cursor);
    if (!best || s_.Out.size() < best->Out.size()) best = std::move(s_);
    s_ = start;
  };
  std::vector<TLook> looks;
  for (size_t i = 0; i < want.size(); ++i)
    if (!LooksAlike(want[i], s_.Shown[i]) &&
        std::find(looks.begin(), looks.end(), want[i].Look) == looks.end())
      looks.push_back(want[i].Look);
  if (looks.empty()) {
    // Nothing differs: every plan would send the cursor's move alone.
    ShowCursor(cursor);
    std::string out = std::move(s_.Out);
    s_.Out.clear();
    return out;
  }
  countedMoves_ = true;
  if (looks.size() == 1) {
    DrawRows(want);
    keep();
  } else {
    for (int plan = 0; plan < 4; ++plan) {
      for (size_t i = 0; i < looks.size(); ++i) {
        // In the order they first come, or the other way round.
        const TLook& look = looks[plan % 2 == 0 ? i : looks.size() - 1 - i];
        if (plan >= 2) DrawStrokes(want, look);
        DrawRows(want, &look);
      }
      keep();
    }
  }
  // One background after the other, its looks together.
  std::vector<TLook> backgrounds;
  for (const TLook& look : looks)
    if (std::none_of(backgrounds.begin(), backgrounds.end(),
                     [&](const TLook& b) { return b.Bg == look.Bg; }))
      backgrounds.push_back(look);
  if (backgrounds.size() > 1 && backgrounds.size() < looks.size()) {
    for (int plan = 0; plan < 2; ++plan) {
      for (size_t i = 0; i < backgrounds.size(); ++i)
        DrawRows(want, &backgrounds[plan == 0 ? i : backgrounds.size() - 1 - i], true);
      keep();
    }
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    eraseTies_ = attempt % 2 == 1;
    countedMoves_ = attempt >= 2;
    DrawNearestFirst(want);
    keep();
  }
  s_ = std::move(*best);
  std::string out = std::move(s_.Out);
  s_.Out.clear();
  return out;
}

void TScreenWriter::LookAlongBlanks(std::vector<TShownCell>& want) const {
  std::vector<const TLook*> left(static_cast<size_t>(width_));
  for (int y = 0; y < height_; ++y) {
    TShownCell* row = &want[static_cast<size_t>(y * width_)];
    const auto drawn = [&](int x) { return !LooksAlike(row[x], At(x, y)); };
    const auto fits = [&](const TShownCell& blank, const TShownCell& c) {
      return !ShowsOnlyBackground(c) && c.Look.Bg == blank.Look.Bg && !c.Look.Reverse &&
             !c.Look.Underline;
    };
    // The look of the nearest changed character before each changed blank, with only changed
    // blanks of its background between.
    const TShownCell* before = nullptr;
    for (int x = 0; x < width_; ++x) {
      const TShownCell& c = row[x];
      left[static_cast<size_t>(x)] = nullptr;
      if (!drawn(x)) {
        before = nullptr;
      } else if (!ShowsOnlyBackground(c)) {
        before = &c;
      } else if (before != nullptr && fits(c, *before)) {
        left[static_cast<size_t>(x)] = &before->Look;
      } else {
        before = nullptr;
      }
    }
    // ... or after it where none comes before.
    const TShownCell* after = nullptr;
    for (int x = width_ - 1; x >= 0; --x) {
      TShownCell& c = row[x];
      if (!drawn(x)) {
        after = nullptr;
        continue;
      }
      if (!ShowsOnlyBackground(c)) {
        after = &c;
        continue;
      }
      const TLook* look = left[static_cast<size_t>(x)];
      if (look == nullptr && after != nullptr && fits(c, *after)) look = &after->Look;
      if (look == nullptr) {
        if (after != nullptr && after->Look.Bg != c.Look.Bg) after = nullptr;
        continue;
      }
      c.Look = *look;
    }
  }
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

void TScreenWriter::DrawStrokes(const std::vector<TShownCell>& want, const TLook& only) {
  // A stroke: the same one or two columns to draw in the look over three rows or more, with
  // other cells beside them.
  constexpr int kWidest = 2, kShortest = 3;
  struct TStroke {
    int X, W, From, To;
  };
  const auto drawn = [&](int x, int y) {
    const TShownCell& w = want[static_cast<size_t>(y * width_ + x)];
    return !LooksAlike(w, At(x, y)) && w.Look == only;
  };
  std::vector<TStroke> strokes, open, here;
  for (int y = 0; y <= height_; ++y) {
    here.clear();
    for (int x = 0; y < height_ && x < width_;) {
      if (!drawn(x, y)) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < width_ && drawn(end, y)) ++end;
      if (end - x <= kWidest) here.push_back({x, end - x, y, y + 1});
      x = end;
    }
    // Strokes that go on in this row grow; the others end.
    for (TStroke& h : here)
      for (const TStroke& o : open)
        if (o.X == h.X && o.W == h.W) h.From = o.From;
    for (const TStroke& o : open) {
      const bool goesOn = std::any_of(here.begin(), here.end(), [&](const TStroke& h) {
        return h.X == o.X && h.From == o.From;
      });
      if (!goesOn && o.To - o.From >= kShortest) strokes.push_back(o);
    }
    std::swap(open, here);
  }
  // The stroke nearest the cursor next, each down its column.
  std::vector<bool> done(strokes.size(), false);
  for (size_t left = strokes.size(); left > 0; --left) {
    size_t best = 0, bestCost = SIZE_MAX;
    for (size_t i = 0; i < strokes.size(); ++i) {
      if (done[i]) continue;
      const size_t cost = BestMove({s_.At, s_.X, s_.Y}, strokes[i].X, strokes[i].From, true).Cost();
      if (cost < bestCost) {
        best = i;
        bestCost = cost;
      }
    }
    done[best] = true;
    const TStroke& k = strokes[best];
    for (int y = k.From; y < k.To; ++y)
      for (int x = k.X; x < k.X + k.W; ++x) {
        // The bottom-right cell of a terminal that wraps at once is left to the rows.
        if (y == height_ - 1 && x == width_ - 1 && caps_.AutoMargins && !caps_.WrapPending)
          continue;
        MoveTo(x, y, true);
        const TShownCell& cell = want[static_cast<size_t>(y * width_ + x)];
        Print(x, y, 1, cell, PenFor(cell));
      }
  }
}

uint8_t TScreenWriter::PenIndex(const TPen& pen) {
  for (size_t i = 0; i < pens_.size(); ++i)
    if (pens_[i] == pen) return static_cast<uint8_t>(i);
  pens_.push_back(pen);
  return static_cast<uint8_t>(pens_.size() - 1);
}

TScreenWriter::TPenChange TScreenWriter::PenChange(uint8_t pen, uint8_t lookPen) {
  if (penChanges_.size() <= pen) penChanges_.resize(pen + 1u);
  if (penChanges_[pen].size() <= lookPen)
    penChanges_[pen].resize(lookPen + 1u, TPenChange{kUnreached, 0, false});
  if (penChanges_[pen][lookPen].Cost != kUnreached) return penChanges_[pen][lookPen];
  const TPen from = pens_[pen];
  const TLook look = pens_[lookPen].Look;
  bool reset = false;
  size_t cost = 0;
  for (const std::string& p : LookChange(from, look, reset)) cost += p.size();
  if (reset) cost += caps_.ExitAttributes.size();
  const uint8_t after = PenIndex({look, true, look.Fg >= 0 || (!reset && from.ColoursKnown)});
  const TPenChange change{static_cast<uint32_t>(cost), after, reset};
  penChanges_[pen][lookPen] = change;
  return change;
}

size_t TScreenWriter::AlongCost(int x, int to, int y) const {
  if (x == to) return 0;
  size_t cost = CursorAddress(to, y).size();
  if (!hpa_[static_cast<size_t>(to)].empty())
    cost = std::min(cost, hpa_[static_cast<size_t>(to)].size());
  if (to > x && !cuf_[static_cast<size_t>(to - x)].empty())
    cost = std::min(cost, cuf_[static_cast<size_t>(to - x)].size());
  return cost;
}

void TScreenWriter::DrawRows(const std::vector<TShownCell>& want, const TLook* only,
                             bool background) {
  pens_.clear();
  penChanges_.clear();
  size_t used = 0;  // rows of rowWork_ in use (the rest keep their memory for the next)
  // Sets: 0 the plain one, 1 the line set (one not known is left first, below).
  constexpr size_t kSets = 2;
  // Cells printed over unchanged ones to reach a changed one, at most: further on a move
  // costs less.
  constexpr int kOverprint = 8;
  const size_t enterSet = caps_.EnterLineSet.size(), exitSet = caps_.ExitLineSet.size();
  const uint8_t plainPen = PenIndex({TLook{}, true, false});
  TRowEnd start;
  start.Cursor = {s_.At, s_.X, s_.Y};
  start.Pen = PenIndex({s_.Pen, s_.PenKnown, s_.ColoursKnown});
  start.Set = static_cast<uint8_t>(s_.LineSetKnown && s_.LineSet);
  std::vector<TRowEnd> ends = {start};
  // The bytes of the character of a cell, and of a run of it printed.
  const auto charBytes = [&](const TShownCell& c) -> size_t {
    if (c.Ch < 0x80 || !caps_.Utf8) return 1;
    return c.Ch < 0x800 ? 2 : c.Ch < 0x10000 ? 3 : 4;
  };
  const auto repeatBytes = [&](int n) -> size_t {
    if (n < 2 || static_cast<size_t>(n) >= repeat_.size() ||
        repeat_[static_cast<size_t>(n)].empty())
      return static_cast<size_t>(n);
    return std::min<size_t>(static_cast<size_t>(n), 1 + repeat_[static_cast<size_t>(n)].size());
  };
  const auto runBytes = [&](const TShownCell& c, int x, int n) -> size_t {
    if (n == 1 || charBytes(c) != 1) return static_cast<size_t>(n) * charBytes(c);
    if (n > 2 && x + n == width_ - 1) return repeatBytes(n - 1) + 1;
    return repeatBytes(n);
  };
  const auto afterPrint = [&](int x, int y) -> TCursor {
    if (x < width_ - 1) return {TAt::Known, x + 1, y};
    if (!caps_.AutoMargins) return {};
    if (caps_.WrapPending) return {TAt::PendingWrap, x, y};
    if (y + 1 < height_) return {TAt::Known, 0, y + 1};
    return {};
  };
  // A character in the bottom-right cell scrolls a terminal that wraps at once.
  const bool scrolls = caps_.AutoMargins && !caps_.WrapPending;
  const size_t marginsOff = caps_.AutoMarginsOff.size() + caps_.AutoMarginsOn.size();
  const bool canUnscroll = !caps_.AutoMarginsOff.empty() && !caps_.AutoMarginsOn.empty();
  const bool canRepeat =
      std::any_of(repeat_.begin(), repeat_.end(), [](const std::string& r) { return !r.empty(); });

  for (int y = 0; y < height_; ++y) {
    const TShownCell* row = &want[static_cast<size_t>(y * width_)];
    const TShownCell* shown = &s_.Shown[static_cast<size_t>(y * width_)];
    // A bottom-right cell that only a scroll could print, and that cannot be erased, is
    // left as it is.
    const TShownCell& corner = row[width_ - 1];
    const bool stuck =
        y == height_ - 1 && scrolls && !canUnscroll &&
        !(Erasable(corner) && (!caps_.EraseChars.empty() || !caps_.ClearToEnd.empty()));
    // The cells that differ, and those of them this pass must draw (others it may draw on
    // its way).
    differs_.assign(static_cast<size_t>(width_) + 1, 0);
    must_.assign(static_cast<size_t>(width_) + 1, 0);
    for (int x = 0; x < width_; ++x) {
      differs_[static_cast<size_t>(x)] =
          !LooksAlike(row[x], shown[x]) && !(stuck && x == width_ - 1);
      must_[static_cast<size_t>(x)] =
          differs_[static_cast<size_t>(x)] &&
          (only == nullptr || (background ? row[x].Look.Bg == only->Bg : row[x].Look == *only));
    }
    const auto differsAt = [&](int x) { return differs_[static_cast<size_t>(x)] != 0; };
    const auto changedAt = [&](int x) { return must_[static_cast<size_t>(x)] != 0; };
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x)
      if (changedAt(x)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    // A character set not known is left before anything is drawn: the search then knows it.
    if (!s_.LineSetKnown) {
      SetLineSet(false);
      for (TRowEnd& e : ends) e.Set = 0;
    }
    if (used == rowWork_.size()) rowWork_.emplace_back();
    TRowWork& work = rowWork_[used++];
    work.Pens.clear();
    work.Ends.clear();
    work.Y = y;
    work.Last = last;
    // Where the row can be entered: at its first change, or a little before it where the
    // cursor lands cheaply (the row's start, the column it comes down in).
    struct TSeed {
      int X;
      bool Wrap;
    };
    std::vector<std::vector<TSeed>> seeds(ends.size());
    int minX = first;
    for (size_t e = 0; e < ends.size(); ++e) {
      const TCursor& c = ends[e].Cursor;
      seeds[e].push_back({first, false});
      if (first > 0 && first <= kOverprint) seeds[e].push_back({0, false});
      if (c.At == TAt::Known && c.X > 0 && c.X < first && first - c.X <= kOverprint)
        seeds[e].push_back({c.X, false});
      if (c.At == TAt::PendingWrap && c.Y == y - 1 && first <= kOverprint)
        seeds[e].push_back({0, true});
      for (const TSeed& s : seeds[e]) minX = std::min(minX, s.X);
    }
    work.MinX = minX;
    // The row's pens: those it can come in with, the looks of the cells it must draw, and the
    // plain one where moves need the attributes off.
    std::vector<uint8_t> local(pens_.size() + 64, UINT8_MAX);
    const auto addPen = [&](uint8_t g) {
      if (g >= local.size()) local.resize(g + 64u, UINT8_MAX);
      if (local[g] != UINT8_MAX) return;
      local[g] = static_cast<uint8_t>(work.Pens.size());
      work.Pens.push_back(g);
    };
    for (const TRowEnd& e : ends) addPen(e.Pen);
    // The plain pen is one a move leaves where the terminal moves only without attributes.
    if (!caps_.MoveInAttributes) addPen(plainPen);
    std::vector<uint8_t> lookPen(static_cast<size_t>(width_), 0);
    for (int x = minX; x <= last; ++x) {
      const TLook& look = row[x].Look;
      lookPen[static_cast<size_t>(x)] = PenIndex({look, true, look.Fg >= 0});
      // The cells of other looks are printed on the way only in a pen the row has anyway.
      if (!changedAt(x)) continue;
      addPen(lookPen[static_cast<size_t>(x)]);
      if (look.Fg < 0) addPen(PenIndex({look, true, true}));
    }
    const size_t P = work.Pens.size();
    const size_t cells = static_cast<size_t>(last + 2 - minX);
    // The steps stay for the way back; what each state costs is needed for this row only.
    work.Nodes.assign(cells * P * kSets, TStep{});
    work.WrapNodes.assign(P * kSets, TStep{});
    costs_.assign(cells * P * kSets, kUnreached);
    wrapCosts_.assign(P * kSets, kUnreached);
    const auto node = [&](int x, size_t pen, uint8_t set) {
      return (static_cast<size_t>(x - minX) * P + pen) * kSets + set;
    };
    const auto relax = [&](size_t n, uint32_t cost, const TStep& step) {
      if (cost < costs_[n]) {
        costs_[n] = cost;
        work.Nodes[n] = step;
      }
    };
    // The move from each end of the row before to each seed, worked out once per cursor.
    for (size_t e = 0; e < ends.size(); ++e) {
      const TRowEnd& end = ends[e];
      for (const TSeed& s : seeds[e]) {
        TStep step;
        step.Kind = TStepKind::Enter;
        step.Count = static_cast<int16_t>(e);
        step.FromX = static_cast<int16_t>(s.X);
        if (s.Wrap) {
          const size_t n = local[end.Pen] * kSets + end.Set;
          if (end.Cost < wrapCosts_[n]) {
            wrapCosts_[n] = end.Cost;
            work.WrapNodes[n] = step;
          }
          continue;
        }
        const bool moves =
            !(end.Cursor.At == TAt::Known && end.Cursor.X == s.X && end.Cursor.Y == y);
        size_t cost = moves ? BestMove(end.Cursor, s.X, y, false, false).Cost() : 0;
        uint8_t pen = end.Pen, set = end.Set;
        const TLook& look = pens_[pen].Look;
        if (moves && !caps_.MoveInAttributes && pens_[pen].Known &&
            (look.Bold || look.Reverse || look.Underline)) {
          cost += caps_.ExitAttributes.size();
          pen = plainPen;
          if (resetLeavesSet_) set = 0;
        }
        relax(node(s.X, local[pen], set), end.Cost + static_cast<uint32_t>(cost), step);
      }
    }
    // The next changed cell from x on (last + 1 where none).
    std::vector<int> nextChange(static_cast<size_t>(width_ + 1), last + 1);
    for (int x = last; x >= 0; --x)
      nextChange[static_cast<size_t>(x)] =
          changedAt(x) ? x : nextChange[static_cast<size_t>(x + 1)];
    // The first cell from x on after which the row changes from cells to draw to others or
    // back: where a run or an erase may end.
    std::vector<int>& turn = turn_;
    turn.assign(static_cast<size_t>(width_), width_ - 1);
    for (int x = width_ - 2; x >= 0; --x)
      turn[static_cast<size_t>(x)] =
          changedAt(x) != changedAt(x + 1) ? x : turn[static_cast<size_t>(x + 1)];
    // How far the cell from x repeats itself in the row.
    std::vector<int> runEnd(static_cast<size_t>(width_), 0);
    for (int x = width_ - 1; x >= 0; --x)
      runEnd[static_cast<size_t>(x)] = x + 1 < width_ && LooksAlike(row[x + 1], row[x])
                                           ? runEnd[static_cast<size_t>(x + 1)]
                                           : x + 1;
    const auto endRow = [&](uint32_t cost, TCursor cursor, uint8_t pen, uint8_t set, int x,
                            size_t fromPen, uint8_t fromSet, bool fromWrap, const TStep& step) {
      TRowEnd e;
      e.Cost = cost;
      e.Cursor = cursor;
      e.Pen = pen;
      e.Set = set;
      e.X = static_cast<int16_t>(x);
      e.StatePen = static_cast<uint8_t>(fromPen);
      e.StateSet = fromSet;
      e.StateWrap = fromWrap;
      e.Last = step;
      work.Ends.push_back(e);
    };
    for (int x = minX; x <= last; ++x) {
      const TShownCell& cell = row[x];
      const bool changed = changedAt(x);
      const uint8_t cellPen = lookPen[static_cast<size_t>(x)];
      const std::optional<bool> need = SetOf(cell);
      const bool bottomRight = x == width_ - 1 && y == height_ - 1;
      // The pen changes the cell can be drawn with: to its look, or none where it is a blank
      // that fits the pen as it is.
      TPenChange with[2];
      const auto drawWith = [&](size_t p) -> std::span<const TPenChange> {
        with[0] = PenChange(work.Pens[p], cellPen);
        if (with[0].Cost == 0 || !BlankFits(pens_[work.Pens[p]], cell)) return {with, 1};
        with[1] = {0, work.Pens[p], false};
        return {with, 2};
      };
      for (int wrap = x == 0 ? 1 : 0; wrap >= 0; --wrap) {
        for (size_t p = 0; p < P; ++p) {
          for (uint8_t set = 0; set < kSets; ++set) {
            const uint32_t cost = wrap ? wrapCosts_[p * kSets + set] : costs_[node(x, p, set)];
            if (cost == kUnreached) continue;
            TStep step;
            step.FromX = static_cast<int16_t>(x);
            step.FromPen = static_cast<uint8_t>(p);
            step.FromSet = set;
            step.FromWrap = static_cast<uint8_t>(wrap);
            // Of two ways that cost the same, erasing wins: it leaves the cursor at the
            // start of the run, nearer a column below.
            // Erasing a blank run: the cursor stays, and goes on from there.
            if (!wrap && differsAt(x) && Erasable(cell) &&
                (!caps_.EraseChars.empty() || !caps_.ClearToEnd.empty())) {
              for (const TPenChange& change : drawWith(p)) {
                const size_t to = change.Pen < local.size() ? local[change.Pen] : UINT8_MAX;
                if (to != UINT8_MAX) {
                  const uint8_t s = change.Reset && resetLeavesSet_ ? 0 : set;
                  const int longest = runEnd[static_cast<size_t>(x)] - x;
                  if (x + longest == width_ && !caps_.ClearToEnd.empty()) {
                    step.Kind = TStepKind::EraseToEnd;
                    step.Pen = change.Pen;
                    step.Count = static_cast<int16_t>(width_ - x);
                    endRow(cost + change.Cost + static_cast<uint32_t>(caps_.ClearToEnd.size()),
                           {TAt::Known, x, y}, change.Pen, s, x, p, set, 0, step);
                  }
                  if (!caps_.EraseChars.empty()) {
                    step.Kind = TStepKind::Erase;
                    step.Pen = change.Pen;
                    const auto eraseTo = [&](int e) {
                      const int n = e - x + 1;
                      if (e > last || (!changedAt(e) && n < longest)) return;
                      step.Count = static_cast<int16_t>(n);
                      const uint32_t erased =
                          cost + change.Cost +
                          static_cast<uint32_t>(ech_[static_cast<size_t>(n)].size());
                      const int next = nextChange[static_cast<size_t>(e + 1)];
                      if (next > last) {
                        step.Target = -1;
                        endRow(erased, {TAt::Known, x, y}, change.Pen, s, x, p, set, 0, step);
                        return;
                      }
                      // On to the next change, or to the cell after the run to print from there.
                      for (const int target : {e + 1, next}) {
                        if (target != next && next - target > kOverprint) continue;
                        step.Target = static_cast<int16_t>(target);
                        uint32_t moved = erased + static_cast<uint32_t>(AlongCost(x, target, y));
                        size_t pen = to;
                        uint8_t ss = s;
                        const TLook& look = pens_[change.Pen].Look;
                        if (!caps_.MoveInAttributes &&
                            (look.Bold || look.Reverse || look.Underline)) {
                          moved += static_cast<uint32_t>(caps_.ExitAttributes.size());
                          pen = local[plainPen];
                          if (resetLeavesSet_) ss = 0;
                        }
                        relax(node(target, pen, ss), moved, step);
                      }
                    };
                    for (int e = std::min(turn[static_cast<size_t>(x)], x + longest - 1);;
                         e = std::min(turn[static_cast<size_t>(e + 1)], x + longest - 1)) {
                      eraseTo(e);
                      if (e >= x + longest - 1 || e >= last) break;
                    }
                  }
                }
              }
            }
            // Printing the cell, or a run of it, in its look and set.
            if (!(bottomRight && scrolls && !canUnscroll)) {
              for (const TPenChange& change : drawWith(p)) {
                const size_t to = change.Pen < local.size() ? local[change.Pen] : UINT8_MAX;
                if (to != UINT8_MAX) {
                  uint8_t s = change.Reset && resetLeavesSet_ ? 0 : set;
                  size_t extra = change.Cost;
                  if (need && s != static_cast<uint8_t>(*need)) {
                    extra += need.value_or(false) ? enterSet : exitSet;
                    s = static_cast<uint8_t>(need.value_or(false));
                  }
                  step.Kind = TStepKind::Print;
                  step.Pen = change.Pen;
                  const int longest = std::min(runEnd[static_cast<size_t>(x)], last + 1) - x;
                  // A run ends where the cells to draw turn to others or back, or where it stops.
                  for (int e = x;;
                       e = std::min(turn[static_cast<size_t>(e + 1)], x + longest - 1)) {
                    const int n = e - x + 1;
                    if (n > 1 && charBytes(cell) != 1) break;
                    step.Count = static_cast<int16_t>(n);
                    size_t bytes = extra + runBytes(cell, x, n);
                    const bool wraps = e == width_ - 1 && y == height_ - 1 && scrolls;
                    if (wraps && !canUnscroll) break;
                    if (wraps) bytes += marginsOff;
                    const uint32_t total = cost + static_cast<uint32_t>(bytes);
                    if (e == last)
                      endRow(total, wraps ? TCursor{} : afterPrint(e, y), change.Pen, s, x, p, set,
                             wrap, step);
                    else
                      relax(node(e + 1, to, s), total, step);
                    if (!canRepeat || e >= x + longest - 1) break;
                  }
                }
              }
            }
            if (wrap) continue;
            // Moving on over unchanged cells to the next change.
            if (!changed) {
              const int next = nextChange[static_cast<size_t>(x)];
              step.Kind = TStepKind::Skip;
              step.Target = static_cast<int16_t>(next);
              uint32_t moved = cost + static_cast<uint32_t>(AlongCost(x, next, y));
              size_t pen = p;
              uint8_t ss = set;
              const TPen& from = pens_[work.Pens[p]];
              if (!caps_.MoveInAttributes && from.Known &&
                  (from.Look.Bold || from.Look.Reverse || from.Look.Underline)) {
                moved += static_cast<uint32_t>(caps_.ExitAttributes.size());
                pen = local[plainPen];
                if (resetLeavesSet_) ss = 0;
              }
              relax(node(next, pen, ss), moved, step);
            }
          }
        }
      }
    }
    // The cheapest few ends, each its own cursor, pen and set, go on to the next row.
    constexpr size_t kEnds = 4;
    std::vector<TRowEnd>& out = work.Ends;
    std::stable_sort(out.begin(), out.end(),
                     [](const TRowEnd& a, const TRowEnd& b) { return a.Cost < b.Cost; });
    std::vector<TRowEnd> kept;
    for (const TRowEnd& e : out) {
      if (kept.size() == kEnds) break;
      const bool dup = std::any_of(kept.begin(), kept.end(), [&](const TRowEnd& k) {
        return k.Pen == e.Pen && k.Set == e.Set && k.Cursor.At == e.Cursor.At &&
               k.Cursor.X == e.Cursor.X && k.Cursor.Y == e.Cursor.Y;
      });
      if (!dup) kept.push_back(e);
    }
    out = kept;
    ends = out;
  }
  if (used == 0) return;
  // The end the whole frame costs least from, the cursor's last move left to ShowCursor.
  size_t best = 0;
  for (size_t e = 1; e < ends.size(); ++e)
    if (ends[e].Cost < ends[best].Cost) best = e;
  // Back from there, the steps of each row.
  struct TAction {
    int Y;
    TStep Step;
    int X;
  };
  std::vector<TAction> actions;
  int r = static_cast<int>(used) - 1;
  TRowEnd end = rowWork_[static_cast<size_t>(r)].Ends[best];
  while (r >= 0) {
    TRowWork& work = rowWork_[static_cast<size_t>(r)];
    const size_t P = work.Pens.size();
    actions.push_back({work.Y, end.Last, end.X});
    int x = end.X;
    size_t pen = end.StatePen;
    uint8_t set = end.StateSet;
    bool wrap = end.StateWrap != 0;
    for (;;) {
      const TStep& n =
          wrap ? work.WrapNodes[pen * kSets + set]
               : work.Nodes[(static_cast<size_t>(x - work.MinX) * P + pen) * kSets + set];
      if (n.Kind == TStepKind::Enter) {
        actions.push_back({work.Y, n, wrap ? -1 : x});
        if (r > 0) end = rowWork_[static_cast<size_t>(r - 1)].Ends[static_cast<size_t>(n.Count)];
        break;
      }
      actions.push_back({work.Y, n, n.FromX});
      x = n.FromX;
      pen = n.FromPen;
      set = n.FromSet;
      wrap = n.FromWrap != 0;
    }
    --r;
  }
  // Forwards, through the same moves, prints and erases that keep what the terminal shows.
  for (auto a = actions.rbegin(); a != actions.rend(); ++a) {
    const int y = a->Y;
    const TShownCell* row = &want[static_cast<size_t>(y * width_)];
    switch (a->Step.Kind) {
      case TStepKind::Enter:
        if (a->X < 0)
          MoveTo(0, y, true);
        else
          MoveTo(a->X, y, false);
        break;
      case TStepKind::Print: {
        const int x = a->X, n = a->Step.Count;
        MoveTo(x, y, true);
        if (y == height_ - 1 && x + n == width_ && scrolls) {
          Put(caps_.AutoMarginsOff);
          Print(x, y, n, row[x], pens_[a->Step.Pen].Look);
          Put(caps_.AutoMarginsOn);
          s_.At = TAt::Unknown;
        } else {
          Print(x, y, n, row[x], pens_[a->Step.Pen].Look);
        }
        break;
      }
      case TStepKind::Erase:
      case TStepKind::EraseToEnd: {
        const int x = a->X;
        MoveTo(x, y, false);
        const bool toEnd = a->Step.Kind == TStepKind::EraseToEnd;
        Erase(x, y, toEnd ? width_ - x : a->Step.Count, toEnd, pens_[a->Step.Pen].Look);
        if (!toEnd && a->Step.Target >= 0) MoveTo(a->Step.Target, y, false);
        break;
      }
      case TStepKind::Skip:
        MoveTo(a->Step.Target, y, false);
        break;
      case TStepKind::None:
        break;
    }
  }
}

std::vector<TScreenWriter::TSegment> TScreenWriter::Segments(
    const std::vector<TShownCell>& want) const {
  std::vector<TSegment> segments;
  for (int y = 0; y < height_; ++y) {
    const TShownCell* row = &want[static_cast<size_t>(y * width_)];
    for (int x = 0; x < width_;) {
      if (LooksAlike(row[x], At(x, y))) {
        ++x;
        continue;
      }
      const int from = x;
      // A run of cells that print the same in either set needs no switch of set.
      std::optional<bool> set;
      while (x < width_ && !LooksAlike(row[x], At(x, y)) && row[x].Look == row[from].Look &&
             row[x].LineSet == row[from].LineSet) {
        if (!set) set = SetOf(row[x]);
        ++x;
      }
      segments.push_back({y, from, x, set});
    }
  }
  return segments;
}

void TScreenWriter::DrawNearestFirst(const std::vector<TShownCell>& want) {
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
      // A blank that fits the pen as it is costs no change.
      size_t cost = BlankFits({s_.Pen, s_.PenKnown, s_.ColoursKnown}, first) ? 0 : known->second;
      if (g.Set && (!s_.LineSetKnown || s_.LineSet != *g.Set))
        cost += (*g.Set ? caps_.EnterLineSet : caps_.ExitLineSet).size();
      // Of two that cost the same, the one first in the rows wins.
      if (cost > bestCost || (cost == bestCost && i > best)) return;
      cost += BestMove({s_.At, s_.X, s_.Y}, g.From, g.Y, true).Cost();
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
    if (!LooksAlike(row[x], At(x, y))) last = x;
  int x = from;
  while (x <= last) {
    const TShownCell& cell = row[x];
    if (LooksAlike(cell, At(x, y))) {
      ++x;
      continue;
    }
    // The run of this same cell from x (blanks of one background are the same); it ends at its
    // last cell that changes.
    int same = x + 1;
    while (same < width_ && LooksAlike(row[same], cell)) ++same;
    int end = std::min(same, to);
    while (end > x + 1 && LooksAlike(row[end - 1], At(end - 1, y))) --end;
    const TLook pen = PenFor(cell);
    const int count = end - x;
    // A character in the bottom-right cell scrolls a terminal that wraps at once.
    const bool scrolls =
        y == height_ - 1 && end == width_ && caps_.AutoMargins && !caps_.WrapPending;
    if (Erasable(cell)) {
      const size_t printed = Repeated(cell, count).size();
      const bool toEnd = same == width_ && !caps_.ClearToEnd.empty();
      if (toEnd && caps_.ClearToEnd.size() < printed) {
        MoveTo(x, y, false);
        Erase(x, y, width_ - x, true, pen);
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
          Erase(x, y, count, false, pen);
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
          Print(x, y, count - 1, cell, pen);
        }
        break;
      }
      MoveTo(x, y, true);
      Put(caps_.AutoMarginsOff);
      Print(x, y, count, cell, pen);
      Put(caps_.AutoMarginsOn);
      s_.At = TAt::Unknown;
      break;
    }
    MoveTo(x, y, true);
    Print(x, y, count, cell, pen);
    x = end;
  }
}

void TScreenWriter::ClearScreen(const std::vector<TShownCell>& want) {
  // Cleared in the look most blank cells have, where the terminal erases in it.
  std::vector<std::pair<TLook, int>> blanks;
  for (const TShownCell& cell : want) {
    if (!Erasable(cell)) continue;
    // Blanks of one background look alike whatever their foreground.
    auto it = std::find_if(blanks.begin(), blanks.end(),
                           [&](const auto& b) { return b.first.Bg == cell.Look.Bg; });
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
  if (resetLeavesSet_) {
    s_.LineSet = false;
    s_.LineSetKnown = true;
  }
}

std::vector<std::string> TScreenWriter::LookChange(const TLook& look, bool& reset) const {
  return LookChange({s_.Pen, s_.PenKnown, s_.ColoursKnown}, look, reset);
}

std::vector<std::string> TScreenWriter::LookChange(const TPen& from, const TLook& look,
                                                   bool& reset) const {
  std::vector<std::string> parts;
  reset = false;
  if (from.Known && from.Look == look && (from.ColoursKnown || look.Fg < 0)) return parts;
  // Attributes go off only all together.
  reset = !from.Known || (from.Look.Bold && !look.Bold) || (from.Look.Reverse && !look.Reverse) ||
          (from.Look.Underline && !look.Underline);
  const TLook pen = reset ? TLook{} : from.Look;
  const bool coloursKnown = !reset && from.ColoursKnown;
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
    // A blank may go again in another foreground: it looks the same.
    const bool fits = c.Look == s_.Pen || BlankFits({s_.Pen, s_.PenKnown, s_.ColoursKnown}, c);
    if (c.Ch == 0 || !fits || (set && *set != s_.LineSet)) return {};
    s += Encoded(c.Ch);
  }
  return s;
}

TScreenWriter::TMove TScreenWriter::BestMove(const TCursor& from, int x, int y, bool forPrint,
                                             bool reprint) const {
  TMove best;
  if (from.At == TAt::Known && from.X == x && from.Y == y) return best;
  // The character due after the last column lands at the start of the next row.
  if (forPrint && from.At == TAt::PendingWrap && x == 0 && y == from.Y + 1) return best;
  best.Capabilities = CursorAddress(x, y);
  const auto consider = [&best](TMove m) {
    if (m.Cost() == 0) return;
    if (best.Cost() == 0 || m.Cost() < best.Cost()) best = std::move(m);
  };
  if (x == 0 && y == 0) consider({"", caps_.Home, ""});
  // A carriage return takes a cursor due to wrap to the start of its own row, where all
  // the relative moves work again.
  if (from.At == TAt::PendingWrap && !caps_.CarriageReturn.empty()) {
    TMove m = BestMove({TAt::Known, 0, from.Y}, x, y, false, false);
    m.Capabilities = caps_.CarriageReturn + m.Before + m.Capabilities;
    m.Before.clear();
    consider(std::move(m));
  }
  if (from.At == TAt::Known) {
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
        const std::string again = reprint ? Reprint(row, fromX, x) : std::string();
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
    if (y == from.Y) {
      vertical.push_back("");
    } else {
      vertical.push_back(vpa_[static_cast<size_t>(y)]);
      // A counted move up or down never scrolls and keeps the column on every terminal.
      if (countedMoves_)
        vertical.push_back(y > from.Y ? cud_[static_cast<size_t>(y - from.Y)]
                                      : cuu_[static_cast<size_t>(from.Y - y)]);
      if (y > from.Y && y - from.Y <= 4 && caps_.DownKeepsColumn && !caps_.CursorDownOne.empty()) {
        std::string down;
        for (int i = from.Y; i < y; ++i) down += caps_.CursorDownOne;
        vertical.push_back(down);
      }
      if (y < from.Y && from.Y - y <= 2 && !caps_.CursorUpOne.empty()) {
        std::string up;
        for (int i = y; i < from.Y; ++i) up += caps_.CursorUpOne;
        vertical.push_back(up);
      }
      std::erase_if(vertical, [](const std::string& v) { return v.empty(); });
    }
    for (const std::string& v : vertical) {
      for (TMove h : along(from.Y, from.X, true)) {
        h.Capabilities += v;
        consider(std::move(h));
      }
      if (y != from.Y) {
        for (TMove h : along(y, from.X, false)) {
          h.Capabilities = v + h.Capabilities;
          consider(std::move(h));
        }
      }
    }
    // A carriage return, then down: the column is 0 whether or not a line feed also returns
    // the carriage.
    if (x == 0 && y > from.Y && y - from.Y <= 3 && !caps_.CarriageReturn.empty() &&
        !caps_.CursorDownOne.empty()) {
      std::string down = caps_.CarriageReturn;
      for (int i = from.Y; i < y; ++i) down += caps_.CursorDownOne;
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
  const TMove m = BestMove({s_.At, s_.X, s_.Y}, x, y, forPrint);
  s_.Out += m.Before;
  Put(m.Capabilities);
  s_.Out += m.After;
  // Cells printed again are in the pen now (blanks may have had another foreground).
  if (!m.Before.empty() || !m.After.empty())
    for (int i = s_.X; i < x; ++i) At(i, m.Before.empty() ? y : s_.Y).Look = s_.Pen;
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

void TScreenWriter::Print(int x, int y, int count, const TShownCell& cell, const TLook& look) {
  SetLook(look);
  const std::optional<bool> set = SetOf(cell);
  if (set || !s_.LineSetKnown) SetLineSet(set.value_or(false));
  // libvterm (before 0.2) takes a repeat that ends next to the last column for one that
  // reached it, and wraps the next character: such a run ends with a plain character.
  if (count > 2 && x + count == width_ - 1)
    s_.Out += Repeated(cell, count - 1) + Encoded(cell.Ch);
  else
    s_.Out += Repeated(cell, count);
  // The cells as the terminal now holds them, in the pen they were printed in.
  TShownCell printed = cell;
  printed.Look = s_.Pen;
  for (int i = 0; i < count; ++i) At(x + i, y) = printed;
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
  // Erased cells take the pen's colours, none of its attributes.
  // (the terminal's own where it erases in those alone).
  TShownCell blank;
  if (caps_.BackColourErase) {
    blank.Look.Fg = s_.Pen.Fg;
    blank.Look.Bg = s_.Pen.Bg;
  }
  for (int i = 0; i < count; ++i) At(x + i, y) = blank;
}

bool TScreenWriter::BlankFits(const TPen& pen, const TShownCell& cell) {
  // A pen whose colours are not known is in the terminal's own.
  const int bg = pen.ColoursKnown ? pen.Look.Bg : -1;
  return ShowsOnlyBackground(cell) && pen.Known && !pen.Look.Reverse && !pen.Look.Underline &&
         bg == cell.Look.Bg;
}

TLook TScreenWriter::PenFor(const TShownCell& cell) const {
  return BlankFits({s_.Pen, s_.PenKnown, s_.ColoursKnown}, cell) ? s_.Pen : cell.Look;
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

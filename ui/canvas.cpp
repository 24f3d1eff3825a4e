#include "ui/canvas.h"

#include <algorithm>
#include <cwctype>

namespace veldor::ui {

TRect TRect::Intersect(const TRect& o) const {
  TRect r{std::max(AX, o.AX), std::max(AY, o.AY), std::min(BX, o.BX), std::min(BY, o.BY)};
  if (r.BX < r.AX) r.BX = r.AX;
  if (r.BY < r.AY) r.BY = r.AY;
  return r;
}

TCanvas::TCanvas(int width, int height) {
  Resize(width, height);
}

void TCanvas::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), TCell{});
  ResetClip();
}

void TCanvas::SetClip(const TRect& clip) {
  clip_ = clip.Intersect({0, 0, width_, height_});
}

void TCanvas::ResetClip() {
  clip_ = {0, 0, width_, height_};
}

bool TCanvas::Visible(int x, int y) const {
  return clip_.Contains({x, y});
}

void TCanvas::Put(int x, int y, wchar_t ch, TRole role) {
  if (!Visible(x, y)) return;
  cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = {ch,
                                                                                           role};
}

void TCanvas::Text(int x, int y, std::wstring_view text, TRole role, int maxWidth) {
  int n = 0;
  for (const wchar_t ch : text) {
    if (maxWidth >= 0 && n >= maxWidth) break;
    Put(x + n, y, ch, role);
    ++n;
  }
}

int TCanvas::MarkedText(int x, int y, std::wstring_view text, TRole role, TRole hotRole,
                        int maxWidth) {
  int n = 0;
  bool hot = false;
  for (const wchar_t ch : text) {
    if (ch == L'~') {
      hot = !hot;
      continue;
    }
    if (maxWidth >= 0 && n >= maxWidth) break;
    Put(x + n, y, ch, hot ? hotRole : role);
    ++n;
  }
  return n;
}

void TCanvas::Fill(const TRect& r, wchar_t ch, TRole role) {
  for (int y = r.AY; y < r.BY; ++y)
    for (int x = r.AX; x < r.BX; ++x) Put(x, y, ch, role);
}

void TCanvas::Frame(const TRect& r, TRole role) {
  if (r.Width() < 2 || r.Height() < 2) return;
  for (int x = r.AX + 1; x < r.BX - 1; ++x) {
    Put(x, r.AY, glyph::kHorizontal, role);
    Put(x, r.BY - 1, glyph::kHorizontal, role);
  }
  for (int y = r.AY + 1; y < r.BY - 1; ++y) {
    Put(r.AX, y, glyph::kVertical, role);
    Put(r.BX - 1, y, glyph::kVertical, role);
  }
  Put(r.AX, r.AY, glyph::kTopLeft, role);
  Put(r.BX - 1, r.AY, glyph::kTopRight, role);
  Put(r.AX, r.BY - 1, glyph::kBottomLeft, role);
  Put(r.BX - 1, r.BY - 1, glyph::kBottomRight, role);
}

void TCanvas::Shade(const TRect& r) {
  const TRect s = r.Intersect(clip_);
  for (int y = s.AY; y < s.BY; ++y)
    for (int x = s.AX; x < s.BX; ++x)
      cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)].Role =
          TRole::Shadow;
}

const TCell& TCanvas::At(int x, int y) const {
  static const TCell outside{};
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return outside;
  return cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

std::wstring TCanvas::RowText(int y, int x, int count) const {
  std::wstring out;
  const int end = count < 0 ? width_ : std::min(width_, x + count);
  for (int c = x; c < end; ++c) out += At(c, y).Ch;
  return out;
}

std::wstring PlainText(std::wstring_view marked) {
  std::wstring out;
  for (const wchar_t ch : marked)
    if (ch != L'~') out += ch;
  return out;
}

wchar_t HotKeyOf(std::wstring_view marked) {
  const size_t at = marked.find(L'~');
  if (at == std::wstring_view::npos || at + 1 >= marked.size()) return 0;
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(marked[at + 1])));
}

int MarkedWidth(std::wstring_view marked) {
  return static_cast<int>(PlainText(marked).size());
}

}  // namespace veldor::ui

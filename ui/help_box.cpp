#include "ui/help_box.h"

#include <algorithm>
#include <string_view>

#include "text/text_wrap.h"
#include "ui/program.h"

namespace veldor::ui {

namespace {

// What the bottom frame says while the text is scrolled only partly into view; the first is
// the longest.
constexpr std::wstring_view kMoreBothWays = L" more: PgUp/PgDn ";

const wchar_t* ScrollHint(bool above, bool below) {
  if (above && below) return kMoreBothWays.data();
  if (below) return L" more: PgDn ";
  if (above) return L" back: PgUp ";
  return nullptr;
}

}  // namespace

// ---- THelpText

THelpText::THelpText(const TRect& bounds, const std::wstring& text)
    : TView(bounds), rows_(SplitRows(text)) {}

void THelpText::ScrollTo(int top) {
  top_ = std::clamp(top, 0, std::max(0, Count() - Bounds.Height()));
}

bool THelpText::Scroll(TKeyCode k) {
  const int page = std::max(1, Bounds.Height());
  switch (k) {
    case key::kUp:
      ScrollTo(top_ - 1);
      return true;
    case key::kDown:
      ScrollTo(top_ + 1);
      return true;
    case key::kPageUp:
      ScrollTo(top_ - page);
      return true;
    case key::kPageDown:
      ScrollTo(top_ + page);
      return true;
    case key::kHome:
      ScrollTo(0);
      return true;
    case key::kEnd:
      ScrollTo(Count());
      return true;
    default:
      return false;
  }
}

void THelpText::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  canvas.Fill(r, L' ', TRole::Dialog);
  for (int y = 0; y < r.Height() && top_ + y < Count(); ++y)
    canvas.Text(r.AX, r.AY + y, rows_[static_cast<size_t>(top_ + y)], TRole::Dialog, r.Width());
}

// ---- THelpBox

int THelpBox::WidthFor(const std::wstring& title, const std::wstring& text) {
  // The title stands between two frame cells with a blank on each side.
  int longest = static_cast<int>(title.size()) + 2;
  const std::vector<std::wstring> rows = SplitRows(text);
  for (const std::wstring& r : rows) longest = std::max(longest, static_cast<int>(r.size()));
  // A text that scrolls names its keys in the bottom frame.
  if (static_cast<int>(rows.size()) > kHelpPageRows)
    longest = std::max(longest, static_cast<int>(kMoreBothWays.size()));
  return std::min(kLayoutWidth, longest + 4);
}

int THelpBox::HeightFor(const std::wstring& text) {
  const int rows = std::min(kHelpPageRows, static_cast<int>(SplitRows(text).size()));
  // The frame's two rows and the button's two (its face and its shadow).
  return rows + 4;
}

THelpBox::THelpBox(const TRect& bounds, std::wstring title, const std::wstring& text)
    : TDialog(bounds, std::move(title)),
      text_({2, 1, bounds.Width() - 2, bounds.Height() - 3}, text),
      ok_({(bounds.Width() - 10) / 2, bounds.Height() - 3, (bounds.Width() - 10) / 2 + 10,
           bounds.Height() - 1},
          L"O~K~", true) {
  ok_.OnPress = [this] { End(cmOK); };
  Insert(text_);
  Insert(ok_);
  FocusNext();
}

bool THelpBox::HandleKey(TKeyCode k) {
  // The scroll keys work whichever control has the focus.
  return text_.Scroll(k) || TDialog::HandleKey(k);
}

void THelpBox::Draw(TCanvas& canvas, TPoint o) const {
  TDialog::Draw(canvas, o);
  const wchar_t* hint = ScrollHint(text_.MoreAbove(), text_.MoreBelow());
  if (hint == nullptr) return;
  const TRect r = Bounds.Moved(o.X, o.Y);
  const int len = static_cast<int>(std::wstring_view(hint).size());
  canvas.Text(std::max(r.AX + 1, r.BX - 2 - len), r.BY - 1, hint, TRole::Title, r.Width() - 2);
}

}  // namespace veldor::ui

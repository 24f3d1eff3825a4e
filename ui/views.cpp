#include "ui/views.h"

#include <algorithm>
#include <cwctype>

namespace veldor::ui {

namespace {

wchar_t Lower(wchar_t c) {
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// The character of a hot-key press: Alt+letter anywhere, a plain letter as well.
wchar_t HotKeyChar(TKeyCode k) {
  const TKeyCode base = k & ~key::kAlt;
  if (!key::IsPrintable(base)) return 0;
  return Lower(static_cast<wchar_t>(base));
}

}  // namespace

bool TView::Focused() const {
  return owner_ != nullptr && owner_->Active() && owner_->Current() == this;
}

// ---- TStaticText

void TStaticText::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  canvas.Fill(r, L' ', TRole::Dialog);
  int row = 0;
  size_t start = 0;
  while (start <= text_.size() && row < r.Height()) {
    size_t end = text_.find(L'\n', start);
    if (end == std::wstring::npos) end = text_.size();
    const std::wstring_view line(text_.data() + start, end - start);
    const int len = static_cast<int>(line.size());
    const int x = centred_ ? std::max(0, (r.Width() - len) / 2) : 0;
    canvas.Text(r.AX + x, r.AY + row, line, TRole::Dialog, r.Width() - x);
    ++row;
    start = end + 1;
  }
}

// ---- TLabel

void TLabel::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  const bool lit = link_ != nullptr && link_->Focused();
  const TRole role = lit ? TRole::LabelFocused : TRole::Label;
  canvas.Fill(r, L' ', role);
  canvas.MarkedText(r.AX + 1, r.AY, text_, role, TRole::LabelHot, r.Width() - 1);
}

void TLabel::PressHotKey() {
  if (link_ != nullptr && Owner() != nullptr) Owner()->Focus(*link_);
}

// ---- TButton

bool TButton::Enabled() const {
  if (enabled_ && !enabled_()) return false;
  return TView::Enabled();
}

void TButton::Press() {
  if (Enabled() && OnPress) OnPress();
}

void TButton::PressHotKey() {
  if (!Enabled()) return;
  if (Owner() != nullptr) Owner()->Focus(*this);
  Press();
}

bool TButton::HandleKey(TKeyCode k) {
  if (k == L' ') {
    Press();
    return true;
  }
  return false;
}

void TButton::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  const int face = std::max(r.Width() - 1, 1);
  const bool on = Enabled();
  const bool focused = on && Focused();
  TRole role = TRole::Button;
  TRole hot = TRole::ButtonHot;
  if (!on) {
    role = hot = TRole::ButtonDisabled;
  } else if (focused) {
    role = TRole::ButtonFocused;
    hot = TRole::ButtonFocusedHot;
  } else if (default_) {
    role = TRole::ButtonDefault;
    hot = TRole::ButtonDefaultHot;
  }
  canvas.Fill({r.AX, r.AY, r.AX + face, r.AY + 1}, L' ', role);
  const int len = MarkedWidth(title_);
  const int left = std::max(1, (face - len - 1) / 2);
  canvas.MarkedText(r.AX + std::min(left, std::max(0, face - len)), r.AY, title_, role, hot, face);
  canvas.Put(r.AX + face, r.AY, glyph::kLowerHalf, TRole::ButtonShadow);
  if (r.Height() >= 2)
    for (int x = 1; x <= face; ++x)
      canvas.Put(r.AX + x, r.AY + 1, glyph::kUpperHalf, TRole::ButtonShadow);
}

// ---- TListBox

void TListBox::SetLines(std::vector<std::wstring> lines, int focused) {
  lines_ = std::move(lines);
  focused_ = lines_.empty() ? 0 : std::clamp(focused, 0, Count() - 1);
  top_ = 0;
  if (focused_ >= Rows()) top_ = focused_ - Rows() + 1;
}

void TListBox::FocusLine(int index) {
  if (lines_.empty()) return;
  focused_ = std::clamp(index, 0, Count() - 1);
  if (focused_ < top_) top_ = focused_;
  if (focused_ >= top_ + Rows()) top_ = focused_ - Rows() + 1;
}

void TListBox::Move(int to) {
  if (lines_.empty()) return;
  const int before = focused_;
  FocusLine(to);
  if (focused_ != before && OnMove) OnMove();
}

bool TListBox::ScrollBarShown() const {
  return scrollBar_.has_value() && Count() > Rows();
}

void TListBox::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  const bool focused = Focused();
  for (int row = 0; row < r.Height(); ++row) {
    const int i = top_ + row;
    TRole role = TRole::List;
    if (i == focused_ && i < Count()) role = focused ? TRole::ListFocused : TRole::ListSelected;
    canvas.Fill({r.AX, r.AY + row, r.BX, r.AY + row + 1}, L' ', role);
    if (i < Count())
      canvas.Text(r.AX + 1, r.AY + row, lines_[static_cast<size_t>(i)], role, r.Width() - 1);
  }
  if (!ScrollBarShown()) return;
  const TRect s = scrollBar_->Moved(o.X, o.Y);
  const int h = s.Height();
  if (h < 2) return;
  canvas.Put(s.AX, s.AY, glyph::kUpArrow, TRole::ScrollBar);
  canvas.Put(s.AX, s.BY - 1, glyph::kDownArrow, TRole::ScrollBar);
  for (int y = s.AY + 1; y < s.BY - 1; ++y)
    canvas.Put(s.AX, y, glyph::kMediumShade, TRole::ScrollBar);
  const int track = h - 2;
  if (track > 0) {
    const int thumb = Count() <= 1 ? 0 : focused_ * (track - 1) / (Count() - 1);
    canvas.Put(s.AX, s.AY + 1 + thumb, glyph::kSquare, TRole::ScrollBar);
  }
}

bool TListBox::HandleKey(TKeyCode k) {
  switch (k) {
    case key::kUp:
      Move(focused_ - 1);
      return true;
    case key::kDown:
      Move(focused_ + 1);
      return true;
    case key::kPageUp:
      Move(focused_ - Rows());
      return true;
    case key::kPageDown:
      Move(focused_ + Rows());
      return true;
    case key::kHome:
      Move(0);
      return true;
    case key::kEnd:
      Move(Count() - 1);
      return true;
    default:
      return false;
  }
}

void TListBox::HandleClick(TPoint p) {
  const int i = top_ + p.Y;
  if (i < Count()) Move(i);
}

bool TListBox::ClickScrollBar(TPoint p) {
  if (!ScrollBarShown() || !scrollBar_->Contains(p)) return false;
  if (p.Y == scrollBar_->AY)
    Move(focused_ - 1);
  else if (p.Y == scrollBar_->BY - 1)
    Move(focused_ + 1);
  else if (p.Y - scrollBar_->AY - 1 < (scrollBar_->Height() - 2) / 2)
    Move(focused_ - Rows());
  else
    Move(focused_ + Rows());
  return true;
}

// ---- TInputLine

void TInputLine::SetText(std::wstring text) {
  if (static_cast<int>(text.size()) > max_) text.resize(static_cast<size_t>(std::max(max_, 0)));
  text_ = std::move(text);
  cursor_ = static_cast<int>(text_.size());
  first_ = 0;
  selected_ = false;
  Scroll();
}

void TInputLine::SelectAll() {
  cursor_ = static_cast<int>(text_.size());
  selected_ = true;
  Scroll();
}

void TInputLine::FocusGained() {
  SelectAll();
}

void TInputLine::Scroll() {
  const int size = static_cast<int>(text_.size());
  // A full field shows its last character where the cursor stands.
  int limit = Visible() - 1;
  if (cursor_ == size && size >= max_) limit = Visible();
  if (limit < 0) limit = 0;
  if (cursor_ < first_) first_ = cursor_;
  if (cursor_ - first_ > limit) first_ = cursor_ - limit;
  first_ = std::max(0, first_);
}

void TInputLine::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  canvas.Fill({r.AX, r.AY, r.BX, r.AY + 1}, L' ', TRole::Input);
  const std::wstring_view shown =
      std::wstring_view(text_).substr(std::min(static_cast<size_t>(first_), text_.size()));
  // Only the focused line shows its selection: one lit field tells where typing goes.
  const bool lit = Selected() && Focused();
  canvas.Text(r.AX + 1, r.AY, shown, lit ? TRole::InputSelected : TRole::Input, Visible());
  if (first_ > 0) canvas.Put(r.AX, r.AY, glyph::kLeftArrow, TRole::InputArrow);
  if (static_cast<int>(shown.size()) > Visible())
    canvas.Put(r.BX - 1, r.AY, glyph::kRightArrow, TRole::InputArrow);
}

std::optional<TPoint> TInputLine::Cursor() const {
  return TPoint{std::min(1 + cursor_ - first_, Bounds.Width() - 1), 0};
}

bool TInputLine::HandleKey(TKeyCode k) {
  if (Selected() && (key::IsPrintable(k) || k == key::kBackspace || k == key::kDelete)) {
    // Typing over the selection: the text goes, a printable key then starts the new one.
    text_.clear();
    cursor_ = first_ = 0;
    selected_ = false;
    if (!key::IsPrintable(k)) return true;
  }
  const int size = static_cast<int>(text_.size());
  if (key::IsPrintable(k)) {
    selected_ = false;
    const auto ch = static_cast<wchar_t>(k);
    if (overwrite_ && cursor_ < size) {
      text_[static_cast<size_t>(cursor_)] = ch;
      ++cursor_;
    } else if (size < max_) {
      text_.insert(static_cast<size_t>(cursor_), 1, ch);
      ++cursor_;
    }
    Scroll();
    return true;
  }
  switch (k) {
    case key::kBackspace:
      if (cursor_ > 0) {
        text_.erase(static_cast<size_t>(cursor_ - 1), 1);
        --cursor_;
      }
      break;
    case key::kDelete:
      if (cursor_ < size) text_.erase(static_cast<size_t>(cursor_), 1);
      break;
    case key::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case key::kRight:
      if (cursor_ < size) ++cursor_;
      break;
    case key::kHome:
      cursor_ = 0;
      break;
    case key::kEnd:
      cursor_ = size;
      break;
    case key::kInsert:
      overwrite_ = !overwrite_;
      break;
    default:
      return false;
  }
  selected_ = false;
  if (first_ > cursor_) first_ = cursor_;
  Scroll();
  return true;
}

void TInputLine::HandleClick(TPoint p) {
  selected_ = false;
  cursor_ = std::clamp(first_ + p.X - 1, 0, static_cast<int>(text_.size()));
  Scroll();
}

// ---- TCluster

void TCluster::MoveTo(int item) {
  if (items_.empty()) return;
  sel_ = (item % static_cast<int>(items_.size()) + static_cast<int>(items_.size())) %
         static_cast<int>(items_.size());
}

void TCluster::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  canvas.Fill(r, L' ', TRole::Cluster);
  const bool focused = Focused();
  for (int i = 0; i < static_cast<int>(items_.size()) && i < r.Height(); ++i) {
    const TRole role = focused && i == sel_ ? TRole::ClusterFocused : TRole::Cluster;
    canvas.Fill({r.AX, r.AY + i, r.BX, r.AY + i + 1}, L' ', role);
    canvas.Text(r.AX, r.AY + i, Icon(), role, r.Width());
    if (Marked(i)) canvas.Put(r.AX + 2, r.AY + i, Mark(), role);
    canvas.Text(r.AX + 5, r.AY + i, items_[static_cast<size_t>(i)], role, r.Width() - 5);
  }
}

bool TCluster::HandleKey(TKeyCode k) {
  const int n = static_cast<int>(items_.size());
  if (n == 0) return false;
  switch (k) {
    case key::kUp:
      MoveTo(sel_ - 1);
      MovedTo(sel_);
      return true;
    case key::kDown:
      MoveTo(sel_ + 1);
      MovedTo(sel_);
      return true;
    case L' ':
      Choose(sel_);
      return true;
    default:
      return false;
  }
}

void TCluster::HandleClick(TPoint p) {
  if (p.Y < 0 || p.Y >= static_cast<int>(items_.size())) return;
  sel_ = p.Y;
  Choose(sel_);
}

std::optional<TPoint> TCluster::Cursor() const {
  return TPoint{2, sel_};
}

void TRadioButtons::SetValue(int v) {
  value_ = v;
  if (v >= 0 && v < static_cast<int>(Items().size())) MoveTo(v);
}

void TCheckBoxes::SetChecked(int item, bool on) {
  if (item < 0 || item >= 32) return;
  if (on)
    value_ |= 1U << item;
  else
    value_ &= ~(1U << item);
}

// ---- TDialog

void TDialog::Insert(TView& view) {
  view.owner_ = this;
  controls_.push_back(&view);
}

bool TDialog::TakesFocus(const TView* v) const {
  return v != nullptr && v->Selectable() && v->Enabled();
}

TView* TDialog::Current() const {
  if (current_ < 0 || current_ >= static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<size_t>(current_)];
}

void TDialog::Focus(TView& view) {
  const auto it = std::find(controls_.begin(), controls_.end(), &view);
  if (it == controls_.end() || !TakesFocus(&view)) return;
  const int index = static_cast<int>(it - controls_.begin());
  if (index == current_) return;
  current_ = index;
  view.FocusGained();
}

void TDialog::FocusNext(bool backwards) {
  const int n = static_cast<int>(controls_.size());
  if (n == 0) return;
  int i = current_ < 0 ? (backwards ? 0 : n - 1) : current_;
  for (int step = 0; step < n; ++step) {
    i = (i + (backwards ? n - 1 : 1)) % n;
    if (TakesFocus(controls_[static_cast<size_t>(i)])) {
      current_ = i;
      controls_[static_cast<size_t>(i)]->FocusGained();
      return;
    }
  }
  if (!TakesFocus(Current())) current_ = -1;
}

void TDialog::KeepFocusValid() {
  if (!TakesFocus(Current())) FocusNext(false);
}

void TDialog::End(TCommand command) {
  ended_ = true;
  result_ = command;
}

TButton* TDialog::DefaultButton() const {
  for (TView* v : controls_)
    if (auto* b = dynamic_cast<TButton*>(v); b != nullptr && b->IsDefault()) return b;
  return nullptr;
}

TView* TDialog::HotKeyControl(wchar_t c) const {
  if (c == 0) return nullptr;
  for (TView* v : controls_)
    if (v->HotKey() == c && v->Enabled()) return v;
  return nullptr;
}

bool TDialog::HandleKey(TKeyCode k) {
  KeepFocusValid();
  // An eighth-bit Alt: a hot key of this dialog before the character it also is.
  if (const TKeyCode alt = key::MetaAlt(k); alt != 0) {
    if (TView* v = HotKeyControl(HotKeyChar(alt))) {
      v->PressHotKey();
      return true;
    }
  }
  TView* cur = Current();
  if (cur != nullptr && cur->HandleKey(k)) return true;
  switch (k) {
    case key::kTab:
      FocusNext(false);
      return true;
    case key::kBackTab:
      FocusNext(true);
      return true;
    case key::kEnter:
      if (auto* b = dynamic_cast<TButton*>(cur); b != nullptr && b->Enabled())
        b->Press();
      else if (TButton* d = DefaultButton(); d != nullptr && d->Enabled())
        d->Press();
      return true;
    case key::kEsc:
      if (!modal_) return true;
      if (OnCancel)
        OnCancel();
      else
        End(cmCancel);
      return true;
    default:
      break;
  }
  if (const wchar_t c = HotKeyChar(k); c != 0) {
    if (TView* v = HotKeyControl(c)) {
      v->PressHotKey();
      return true;
    }
  }
  return false;
}

void TDialog::HandleClick(TPoint p) {
  for (TView* v : controls_)
    if (auto* l = dynamic_cast<TListBox*>(v); l != nullptr && l->ClickScrollBar(p)) {
      Focus(*l);
      return;
    }
  for (TView* v : controls_) {
    if (!v->Bounds.Contains(p)) continue;
    if (TakesFocus(v)) Focus(*v);
    if (v->Enabled()) v->HandleClick({p.X - v->Bounds.AX, p.Y - v->Bounds.AY});
    return;
  }
}

std::optional<TPoint> TDialog::Cursor() const {
  const TView* cur = Current();
  if (cur == nullptr) return std::nullopt;
  const auto c = cur->Cursor();
  if (!c) return std::nullopt;
  return TPoint{cur->Bounds.AX + c->X, cur->Bounds.AY + c->Y};
}

void TDialog::Draw(TCanvas& canvas, TPoint o) const {
  const TRect r = Bounds.Moved(o.X, o.Y);
  canvas.Fill(r, L' ', TRole::Dialog);
  const TRole frame = active_ ? TRole::Frame : TRole::FramePassive;
  canvas.Frame(r, frame);
  if (!title_.empty()) {
    const int len = static_cast<int>(title_.size()) + 2;
    const int x = r.AX + std::max(1, (r.Width() - len) / 2);
    canvas.Text(x, r.AY, L" " + title_ + L" ", active_ ? TRole::Title : frame, r.Width() - 2);
  }
  for (const TView* v : controls_) v->Draw(canvas, {r.AX, r.AY});
}

}  // namespace veldor::ui

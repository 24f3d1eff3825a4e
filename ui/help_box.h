// The box F1 shows over a dialog: its help text and an OK button. The box is as small as the
// text and title allow, because closing it draws again all that it covered. A text longer
// than one page scrolls (Up/Down a row, PgUp/PgDn a page, Home/End), and the bottom frame
// says that more follows and with which key.
#pragma once

#include <string>
#include <vector>

#include "ui/views.h"

namespace veldor::ui {

// The text rows a help box shows at once; a longer text scrolls.
inline constexpr int kHelpPageRows = 7;

// Help text rows ('\n' breaks a row), a page of them at a time.
class THelpText : public TView {
 public:
  THelpText(const TRect& bounds, const std::wstring& text);
  int Count() const { return static_cast<int>(rows_.size()); }
  int TopRow() const { return top_; }
  bool MoreAbove() const { return top_ > 0; }
  bool MoreBelow() const { return top_ + Bounds.Height() < Count(); }
  // Scrolls for Up, Down, PgUp, PgDn, Home and End; false for any other key.
  bool Scroll(TKeyCode k);
  void Draw(TCanvas& canvas, TPoint origin) const override;

 private:
  void ScrollTo(int top);
  std::vector<std::wstring> rows_;
  int top_ = 0;
};

class THelpBox : public TDialog {
 public:
  // The box's size for a title and text: a frame and a blank column round the text, the
  // OK button under it; at most a page of rows and the layout's width.
  static int WidthFor(const std::wstring& title, const std::wstring& text);
  static int HeightFor(const std::wstring& text);

  THelpBox(const TRect& bounds, std::wstring title, const std::wstring& text);

  const THelpText& Text() const { return text_; }
  bool HandleKey(TKeyCode k) override;
  void Draw(TCanvas& canvas, TPoint origin) const override;

 private:
  THelpText text_;
  TButton ok_;
};

}  // namespace veldor::ui

// The controls the dialogs are built from, with Turbo-Vision-style behaviour: bounds relative
// to their dialog, Tab order = order of insertion, hot keys marked "~X~" (Alt+X anywhere in the
// dialog, the plain letter when the focused control does not take it), Enter for the focused
// button or else the default one, Esc to cancel a modal dialog.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "ui/command_ids.h"
#include "ui/events.h"

namespace veldor::ui {

class TDialog;

class TView {
 public:
  explicit TView(const TRect& bounds) : Bounds(bounds) {}
  virtual ~TView() = default;
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  TRect Bounds;  // relative to the dialog's top-left corner (its frame)

  TDialog* Owner() const { return owner_; }
  // Takes the focus (Tab stops here) while enabled.
  virtual bool Selectable() const { return false; }
  // Views are enabled; a button bound to a disabled command is not (TButton::Bind).
  virtual bool Enabled() const { return true; }
  // Has the keyboard: its dialog is the active one and this is its current control.
  bool Focused() const;

  // origin: the screen cell of the dialog's top-left corner.
  virtual void Draw(TCanvas& canvas, TPoint origin) const = 0;
  // True when the key was used.
  virtual bool HandleKey(TKeyCode) { return false; }
  // A left click at a cell relative to the view.
  virtual void HandleClick(TPoint) {}
  // Lower-case hot key, 0 for none, and what it does.
  virtual wchar_t HotKey() const { return 0; }
  virtual void PressHotKey() {}
  // Where the terminal cursor stands while the view has the focus (relative), if anywhere.
  virtual std::optional<TPoint> Cursor() const { return std::nullopt; }
  virtual void FocusGained() {}
  // The keys of this control while it has the focus, for the status line.
  virtual std::wstring Hint() const { return {}; }

 private:
  friend class TDialog;
  TDialog* owner_ = nullptr;
};

// Text of one or more rows ('\n' breaks a line); centred when asked.
class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::wstring text, bool centred = false)
      : TView(bounds), text_(std::move(text)), centred_(centred) {}
  void SetText(std::wstring text) { text_ = std::move(text); }
  const std::wstring& Text() const { return text_; }
  void Draw(TCanvas& canvas, TPoint origin) const override;

 private:
  std::wstring text_;
  bool centred_;
};

// A label for another control: its hot key and a click focus that control, and it lights up
// while that control has the focus.
class TLabel : public TView {
 public:
  TLabel(const TRect& bounds, std::wstring markedText, TView* link)
      : TView(bounds), text_(std::move(markedText)), link_(link) {}
  void Draw(TCanvas& canvas, TPoint origin) const override;
  wchar_t HotKey() const override { return HotKeyOf(text_); }
  void PressHotKey() override;
  void HandleClick(TPoint) override { PressHotKey(); }

 private:
  std::wstring text_;
  TView* link_;
};

// A push button. Its face is one row of width - 1 cells with a shadow to the right and below,
// as the bounds (two rows) allow. A button bound to a test of its command (the program's command
// set, which the widgets do not know) is greyed and skipped while the test says no.
class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::wstring markedTitle, bool isDefault = false)
      : TView(bounds), title_(std::move(markedTitle)), default_(isDefault) {}

  std::function<void()> OnPress;
  void Bind(std::function<bool()> enabled) { enabled_ = std::move(enabled); }
  bool IsDefault() const { return default_; }
  const std::wstring& Title() const { return title_; }

  bool Selectable() const override { return true; }
  bool Enabled() const override;
  void Press();
  void Draw(TCanvas& canvas, TPoint origin) const override;
  bool HandleKey(TKeyCode k) override;
  void HandleClick(TPoint) override { Press(); }
  wchar_t HotKey() const override { return HotKeyOf(title_); }
  void PressHotKey() override;
  std::wstring Hint() const override { return L"Space press, Tab next"; }

 private:
  std::wstring title_;
  bool default_;
  std::function<bool()> enabled_;
};

// A one-column list of lines with a focused line. Its scroll bar, when it has one, stands in
// its own bounds (normally the column right of the list) and shows only when the lines do not
// fit. Lines are indented by one cell.
class TListBox : public TView {
 public:
  explicit TListBox(const TRect& bounds, std::optional<TRect> scrollBar = std::nullopt)
      : TView(bounds), scrollBar_(scrollBar) {}

  void SetLines(std::vector<std::wstring> lines, int focused = 0);
  const std::vector<std::wstring>& Lines() const { return lines_; }
  int Count() const { return static_cast<int>(lines_.size()); }
  // Index of the focused line; 0 for an empty list.
  int FocusedLine() const { return focused_; }
  void FocusLine(int index);
  int TopLine() const { return top_; }
  bool ScrollBarShown() const;

  // After the user moved the focused line (keys or click).
  std::function<void()> OnMove;

  bool Selectable() const override { return true; }
  void Draw(TCanvas& canvas, TPoint origin) const override;
  bool HandleKey(TKeyCode k) override;
  void HandleClick(TPoint p) override;
  // A click on the scroll bar, relative to the list (the bar lies outside its bounds).
  bool ClickScrollBar(TPoint relativeToDialog);
  std::wstring Hint() const override { return L"Up/Down, Tab next"; }

 private:
  int Rows() const { return Bounds.Height(); }
  void Move(int to);
  std::vector<std::wstring> lines_;
  int focused_ = 0;
  int top_ = 0;
  std::optional<TRect> scrollBar_;
};

// A line edit: the text shows from the second cell of the field (the first holds an arrow
// when the text is scrolled), the cursor stands at the insertion point; Insert switches
// between inserting and overwriting. Gaining the focus selects the whole text: the first
// printable key then replaces it, Backspace and Delete remove it, a cursor key keeps it and
// only ends the selection.
class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLength) : TView(bounds), max_(maxLength) {}

  void SetText(std::wstring text);
  const std::wstring& Text() const { return text_; }
  // Selects the whole text, as the focus does: the first key typed replaces it.
  void SelectAll();
  int CursorPos() const { return cursor_; }
  // The whole text is selected (only the whole text ever is).
  bool Selected() const { return selected_ && !text_.empty(); }

  bool Selectable() const override { return true; }
  void Draw(TCanvas& canvas, TPoint origin) const override;
  bool HandleKey(TKeyCode k) override;
  void HandleClick(TPoint p) override;
  std::optional<TPoint> Cursor() const override;
  void FocusGained() override;
  std::wstring Hint() const override { return L"type over, Home edit"; }

 private:
  int Visible() const { return std::max(Bounds.Width() - 1, 1); }
  void Scroll();
  std::wstring text_;
  int max_;
  int cursor_ = 0;
  int first_ = 0;
  bool overwrite_ = false;
  bool selected_ = false;
};

// Items in rows with a marker each: radio buttons ("( )", one chosen, chosen as the focus moves)
// or check boxes ("[ ]", each on or off).
class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, std::vector<std::wstring> items)
      : TView(bounds), items_(std::move(items)) {}
  const std::vector<std::wstring>& Items() const { return items_; }

  bool Selectable() const override { return true; }
  void Draw(TCanvas& canvas, TPoint origin) const override;
  bool HandleKey(TKeyCode k) override;
  void HandleClick(TPoint p) override;
  std::optional<TPoint> Cursor() const override;

 protected:
  virtual bool Marked(int item) const = 0;
  virtual void Choose(int item) = 0;  // Space or a click on the item
  virtual void MovedTo(int) {}
  virtual const wchar_t* Icon() const = 0;  // e.g. L" ( ) "
  virtual wchar_t Mark() const = 0;
  void MoveTo(int item);

 private:
  std::vector<std::wstring> items_;
  int sel_ = 0;
};

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;
  // The chosen item; -1 when none is.
  int Value() const { return value_; }
  void SetValue(int v);
  std::wstring Hint() const override { return L"Up/Down, Tab next"; }

 protected:
  bool Marked(int item) const override { return item == value_; }
  void Choose(int item) override { value_ = item; }
  void MovedTo(int item) override { value_ = item; }
  const wchar_t* Icon() const override { return L" ( ) "; }
  wchar_t Mark() const override { return glyph::kBullet; }

 private:
  int value_ = -1;
};

class TCheckBoxes : public TCluster {
 public:
  using TCluster::TCluster;
  bool Checked(int item) const { return (value_ >> item) & 1U; }
  void SetChecked(int item, bool on);
  std::wstring Hint() const override { return L"Space ticks, Tab next"; }

 protected:
  bool Marked(int item) const override { return Checked(item); }
  void Choose(int item) override { SetChecked(item, !Checked(item)); }
  const wchar_t* Icon() const override { return L" [ ] "; }
  wchar_t Mark() const override { return L'X'; }

 private:
  unsigned value_ = 0;
};

// A framed window with a centred title and a shadow, holding controls in Tab order. Bounds are
// desktop coordinates (row 0 lies under the top-row line).
class TDialog : public TView {
 public:
  TDialog(const TRect& bounds, std::wstring title) : TView(bounds), title_(std::move(title)) {}

  // Controls stay their creator's; they must outlive the dialog or be removed first.
  void Insert(TView& view);
  const std::vector<TView*>& Controls() const { return controls_; }

  TView* Current() const;
  void Focus(TView& view);
  // Next control that takes the focus in Tab order (backwards for Shift-Tab).
  void FocusNext(bool backwards = false);
  // Gives the focus on when the current control cannot take it (greyed, say).
  void KeepFocusValid();

  void SetModal(bool on) { modal_ = on; }
  bool Active() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  const std::wstring& Title() const { return title_; }

  // Ends a modal dialog (or the main window's loop) with a command.
  void End(TCommand command);
  bool Ended() const { return ended_; }
  TCommand Result() const { return result_; }
  void Restart() {
    ended_ = false;
    result_ = cmCancel;
  }

  // Commands of the top-row and status lines (cmAbout, cmQuit) while this dialog is on top;
  // a dialog without a handler ignores them.
  std::function<void(TCommand)> OnStatusCommand;
  // What Esc does in a modal dialog; unset, it ends the dialog with cmCancel.
  std::function<void()> OnCancel;
  // What F1 shows while this dialog is on top: what it does, its keys, what its fields take
  // ('\n' breaks a line). Empty: F1 does nothing here.
  std::wstring Help;

  // Before each redraw: brings the controls up to date with what they show.
  virtual void Refresh() {}

  void Draw(TCanvas& canvas, TPoint origin) const override;
  bool HandleKey(TKeyCode k) override;
  void HandleClick(TPoint p) override;
  std::optional<TPoint> Cursor() const override;

 private:
  bool TakesFocus(const TView* v) const;
  TButton* DefaultButton() const;
  // The enabled control whose hot key is c, if any.
  TView* HotKeyControl(wchar_t c) const;
  std::wstring title_;
  std::vector<TView*> controls_;
  int current_ = -1;
  bool modal_ = false;
  bool active_ = true;
  bool ended_ = false;
  TCommand result_ = cmCancel;
};

}  // namespace veldor::ui

#include "app/view_toolkit.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "app/text_wrap.h"

namespace veldor {

using finalcut::FButton;
using finalcut::FKey;
using finalcut::FPoint;
using finalcut::FSize;
using finalcut::FString;
using finalcut::FWidget;

namespace {

FSize SizeOf(int width, int height) {
  return FSize{static_cast<std::size_t>(std::max(width, 0)),
               static_cast<std::size_t>(std::max(height, 0))};
}

// The first child of the given type, for the controls FINAL CUT keeps private.
template <typename T>
T* FindChild(finalcut::FObject& parent) {
  for (auto* c : parent.getChildren())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

// Widest line of a text, for the size of a box.
constexpr size_t kMessageWidth = 48;

// When a box closes, FINAL CUT makes its parent (the main window) the active window, even while
// a dialog that asked the question is still open: the dialog then vanishes behind the main
// window and, once it ends, no control has the keyboard. This puts back the window and the
// control that were active before the box.
class TKeepActive {
 public:
  TKeepActive()
      : window_(dynamic_cast<finalcut::FWindow*>(finalcut::FWindow::getActiveWindow())),
        focus_(finalcut::FWidget::getFocusWidget()) {}
  ~TKeepActive() {
    if (window_ == nullptr || !window_->isShown()) return;
    finalcut::FWindow::setActiveWindow(window_);
    if (focus_ != nullptr && focus_->isShown() && focus_->isEnabled() &&
        (focus_ == window_ || window_->isChild(focus_)))
      focus_->setFocus();
    else
      window_->focusFirstChild();
    window_->redraw();
  }
  TKeepActive(const TKeepActive&) = delete;
  TKeepActive& operator=(const TKeepActive&) = delete;

 private:
  finalcut::FWindow* window_;
  finalcut::FWidget* focus_;
};

}  // namespace

FString TvText(std::string_view text) {
  const std::wstring wide = Utf8ToWide(text);
  std::wstring out;
  bool open = false;
  for (const wchar_t ch : wide) {
    if (ch == L'~') {
      if (!open) out += L'&';
      open = !open;
    } else {
      out += ch;
    }
  }
  return FString{out};
}

// ---- TTvDialog

TTvDialog::TTvDialog(const FString& title, const TTvRect& r, FWidget* parent) : FDialog{parent} {
  FDialog::setText(title);
  // Without FINAL CUT's border its padding is one row at the top (the title bar), so the
  // children's rows are the designed ones.
  setBorder(false);
  setGeometry(FPoint{r.AX + 1, r.AY + 1}, SizeOf(r.BX - r.AX, r.BY - r.AY));
}

void TTvDialog::Place(FWidget& w, const TTvRect& r) {
  w.setGeometry(FPoint{r.AX + 1, r.AY}, SizeOf(r.BX - r.AX, r.BY - r.AY));
}

void TTvDialog::PlaceButton(FButton& b, const TTvRect& r) {
  b.setGeometry(FPoint{r.AX + 1, r.AY}, SizeOf(r.BX - r.AX - 1, 1));
}

void TTvDialog::PlaceList(finalcut::FListBox& l, const TTvRect& r) {
  l.setGeometry(FPoint{r.AX, r.AY - 1}, SizeOf(r.BX - r.AX + 2, r.BY - r.AY + 2));
}

void TTvDialog::PlaceText(finalcut::FLabel& l, const TTvRect& r) {
  l.setGeometry(FPoint{r.AX + 1, r.AY}, SizeOf(r.BX - r.AX, 1));
}

void TTvDialog::drawBorder() {
  setColor();
  // The title bar overdraws the frame's first row.
  finalcut::drawBorder(this, finalcut::FRect{FPoint{1, 1}, getSize()});
}

// ---- TTvModal

TTvModal::TTvModal(const FString& title, const TTvRect& bounds, FWidget* parent)
    : TTvDialog{title, bounds, parent} {
  setModal();
}

void TTvModal::EndModal(TCommand command) {
  result_ = command;
  done(command == cmCancel ? ResultCode::Reject : ResultCode::Accept);
}

TCommand TTvModal::Execute() {
  result_ = cmCancel;
  exec();
  return result_;
}

TCommand RunDialog(TTvModal& dialog, FWidget* focus) {
  // A dialog opened from a callback has no focused child until one is given.
  if (focus)
    focus->setFocus();
  else
    dialog.focusFirstChild();
  return dialog.Execute();
}

// ---- TInputLine

void TInputLine::onKeyPress(finalcut::FKeyEvent* ev) {
  const FKey k = ev->key();
  const bool printable = k >= FKey(0x20) && k <= FKey(0x10ffff);
  const bool editing = k == FKey::Left || k == FKey::Right || k == FKey::Home || k == FKey::End ||
                       k == FKey::Del_char || k == FKey::Erase || k == FKey::Backspace ||
                       k == FKey::Insert || k == FKey::Return || k == FKey::Enter;
  if (!printable && !editing && getText().getLength() >= getMaxLength()) {
    ev->ignore();
    return;
  }
  FLineEdit::onKeyPress(ev);
}

// ---- TTitledListBox

void TTitledListBox::SetLabel(std::string_view tvText) {
  const std::wstring label = Utf8ToWide(tvText);
  std::wstring plain;
  wchar_t hot = 0;
  bool marked = false;
  for (const wchar_t ch : label) {
    if (ch == L'~') {
      marked = !marked;
      continue;
    }
    if (marked && !hot) hot = ch;
    plain += ch;
  }
  setText(FString{plain});
  if (hot) addAccelerator(FKey::Meta_offset + FKey(std::towlower(static_cast<wint_t>(hot))));
}

void TTitledListBox::onAccel(finalcut::FAccelEvent* ev) {
  auto* old = FWidget::getFocusWidget();
  setFocus();
  if (old) old->redraw();
  redraw();
  ev->accept();
}

void ShowLines(finalcut::FListBox& list, const TListState& state) {
  list.clear();
  for (const std::string& line : state.Lines) list.insert(FString{Cp437ToWide(line)});
  if (list.getCount() > 0) {
    const auto focused = static_cast<std::size_t>(
        std::clamp(state.Focused, 0, static_cast<int>(list.getCount()) - 1));
    list.setCurrentItem(focused + 1);
  }
  if (list.isShown()) list.redraw();
}

void StoreFocus(const finalcut::FListBox& list, TListState& state) {
  // After clear() the list reports line 1 with no lines: look at the count first.
  state.Focused = list.getCount() == 0 ? 0 : static_cast<int>(list.currentItem()) - 1;
}

// ---- TCommandBinder

TCommandBinder::TCommandBinder(TCommandSet& commands)
    : commands_(commands), previous_(commands.Observer()) {
  commands_.SetObserver([this] {
    if (previous_) previous_();
    Refresh();
  });
}

TCommandBinder::~TCommandBinder() {
  commands_.SetObserver(previous_);
}

void TCommandBinder::Bind(TCommand command, FWidget& widget) {
  bindings_.push_back({command, &widget});
  widget.setEnable(commands_.IsEnabled(command));
}

void TCommandBinder::Refresh() {
  auto wanted = [this](const FWidget* w) {
    for (const TBinding& b : bindings_)
      if (b.Widget == w) return commands_.IsEnabled(b.Command);
    return w->isEnabled();
  };
  for (const TBinding& b : bindings_) {
    const bool on = commands_.IsEnabled(b.Command);
    if (!on && b.Widget->hasFocus()) {
      // Hand the focus to the next control (in Tab order) that will still take it.
      auto* parent = b.Widget->getParentWidget();
      if (parent) {
        auto& children = parent->getChildren();
        const auto self = std::find(children.begin(), children.end(), b.Widget);
        const size_t n = children.size();
        const size_t start = static_cast<size_t>(self - children.begin());
        for (size_t step = 1; step < n; ++step) {
          auto* w = dynamic_cast<FWidget*>(children[(start + step) % n]);
          if (w && w->acceptFocus() && w->isShown() && wanted(w)) {
            w->setFocus();
            w->redraw();
            break;
          }
        }
      }
    }
    if (b.Widget->isEnabled() != on) {
      b.Widget->setEnable(on);
      if (b.Widget->isShown()) b.Widget->redraw();
    }
  }
}

// ---- TVeldorTheme

TVeldorTheme::TVeldorTheme() {
  TVeldorTheme::setColorTheme();
}

void TVeldorTheme::setColorTheme() {
  // The stock theme is final: copy it, then change what differs.
  finalcut::default16ColorTheme stock;
  static_cast<FWidgetColors&>(*this) = stock;
  using finalcut::FColor;
  term_bg = FColor::Blue;
  dialog_bg = FColor::LightGray;
  dialog_fg = FColor::Black;
  button_active_bg = FColor::Green;
  button_active_fg = FColor::Black;
  // Lists: black on cyan; the current line white on green while the list has the focus,
  // yellow on cyan otherwise.
  list_fg = FColor::Black;
  list_bg = FColor::Cyan;
  current_element_focus_fg = FColor::White;
  current_element_focus_bg = FColor::Green;
  current_element_fg = FColor::Yellow;
  current_element_bg = FColor::Cyan;
  // Top-row line and status line: black on grey with red hot keys.
  menu_active_fg = FColor::Black;
  menu_active_bg = FColor::LightGray;
  menu_hotkey_fg = FColor::Red;
  menu_hotkey_bg = FColor::LightGray;
  statusbar_fg = FColor::Black;
  statusbar_bg = FColor::LightGray;
  statusbar_hotkey_fg = FColor::Red;
  statusbar_hotkey_bg = FColor::LightGray;
}

// ---- TFinalCutPrompts

TCommand TFinalCutPrompts::MessageBox(const std::string& text, TMessageKind kind,
                                      TButtons buttons) {
  const TKeepActive keep;
  using BT = finalcut::FMessageBox::ButtonType;
  FString title;
  switch (kind) {
    case TMessageKind::Error:
      title = "Error";
      break;
    case TMessageKind::Warning:
      title = "Warning";
      break;
    case TMessageKind::Information:
      title = "Information";
      break;
    case TMessageKind::Confirmation:
      title = "Confirm";
      break;
  }
  const bool question = buttons == TButtons::YesNoCancel;
  finalcut::FMessageBox box{title,
                            FString{Utf8ToWide(WrapText(text, kMessageWidth))},
                            question ? BT::Yes : BT::Ok,
                            question ? BT::No : BT::Reject,
                            question ? BT::Cancel : BT::Reject,
                            parent_};
  if (kind == TMessageKind::Error) {
    box.setForegroundColor(FWidget::getColorTheme()->error_box_fg);
    box.setBackgroundColor(FWidget::getColorTheme()->error_box_bg);
  }
  switch (box.exec()) {
    case BT::Ok:
      return cmOK;
    case BT::Yes:
      return cmYes;
    case BT::No:
      return cmNo;
    default:
      return cmCancel;  // the Cancel button, Esc, closing
  }
}

std::optional<std::string> TFinalCutPrompts::InputBox(const std::string& title,
                                                      const std::string& label,
                                                      const std::string& initial, int limit) {
  const TKeepActive keep;
  // The usual input box: 60 x 8, centred; the label before the line, OK and Cancel below.
  constexpr int kWidth = 60, kHeight = 8;
  const int desktopWidth = static_cast<int>(parent_->getDesktopWidth());
  const int desktopHeight = static_cast<int>(parent_->getDesktopHeight());
  const int ax = std::max(0, (desktopWidth - kWidth) / 2);
  const int ay = std::max(0, (desktopHeight - kHeight) / 2);
  TTvModal dialog{FString{Utf8ToWide(title)}, {ax, ay, ax + kWidth, ay + kHeight}, parent_};
  TInputLine edit{&dialog};
  FButton ok{"O&K", &dialog};
  FButton cancel{"&Cancel", &dialog};
  const FString labelText = TvText(label);
  edit.setLabelText(labelText);
  const int labelWidth = static_cast<int>(labelText.getLength()) - (label.find('~') != label.npos);
  TTvDialog::Place(edit, {labelWidth + 4, 2, kWidth - 3, 3});
  edit.unsetShadow();
  edit.setMaxLength(static_cast<std::size_t>(std::max(limit, 0)));
  edit.setText(FString{Utf8ToWide(initial)});
  TTvDialog::PlaceButton(ok, {kWidth - 24, kHeight - 3, kWidth - 14, kHeight - 1});
  TTvDialog::PlaceButton(cancel, {kWidth - 12, kHeight - 3, kWidth - 2, kHeight - 1});
  ok.addCallback("clicked", [&dialog] { dialog.EndModal(cmOK); });
  edit.addCallback("activate", [&dialog] { dialog.EndModal(cmOK); });  // Enter in the line
  cancel.addCallback("clicked", [&dialog] { dialog.EndModal(cmCancel); });
  if (RunDialog(dialog, &edit) != cmOK) return std::nullopt;
  return WideToUtf8(edit.getText().toWString());
}

std::optional<std::string> TFinalCutPrompts::FileDialog(const std::string& title,
                                                        const std::string& proposal,
                                                        bool forSaving) {
  const TKeepActive keep;
  namespace fs = std::filesystem;
  // The proposal's folder is where the dialog starts; its name is both filter and proposal.
  // A DOS-style proposal (A:\BOOTSECT.ORG) names no folder here: only its name is used.
  std::string name = proposal;
  std::error_code ec;
  fs::path dir = fs::current_path(ec);
  if (ec) dir = ".";
  if (const size_t sep = proposal.find_last_of('\\'); sep != std::string::npos) {
    name = proposal.substr(sep + 1);
  } else if (const fs::path proposed{proposal}; proposed.has_parent_path()) {
    dir = proposed.parent_path();
    name = proposed.filename().string();
  }
  finalcut::FFileDialog dialog{
      FString{Utf8ToWide(dir.string())}, FString{Utf8ToWide(name)},
      forSaving ? finalcut::FFileDialog::DialogType::Save : finalcut::FFileDialog::DialogType::Open,
      parent_};
  dialog.setText(FString{Utf8ToWide(title)});
  auto* nameField = FindChild<finalcut::FLineEdit>(dialog);
  if (nameField) nameField->setLabelText("&Name");
  if (dialog.exec() != finalcut::FDialog::ResultCode::Accept) return std::nullopt;
  // FINAL CUT 0.8 returns the list's entry rather than the typed name: take the name field.
  std::wstring typed =
      nameField ? nameField->getText().trim().toWString() : dialog.getSelectedFile().toWString();
  if (typed.empty()) return std::nullopt;
  if (typed[0] == L'/') return WideToUtf8(typed);
  return WideToUtf8(dialog.getPath().toWString() + typed);  // getPath() ends in '/'
}

void TFinalCutPrompts::Beep() {
  finalcut::FVTerm::getFOutput()->beep();
}

}  // namespace veldor

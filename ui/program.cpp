#include "ui/program.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "text/text_wrap.h"
#include "ui/help_box.h"

namespace veldor::ui {

namespace {

// Keys that end the program's loop from the status line: Alt-X as an Esc prefix or with the
// eighth bit set (a terminal whose Alt is meta).
bool IsExitKey(TKeyCode k) {
  for (const TKeyCode c : {TKeyCode{L'x'}, TKeyCode{L'X'}})
    if (k == key::Alt(c) || key::MetaAlt(k) == key::Alt(c)) return true;
  return false;
}

}  // namespace

TProgram::TProgram(TTerminalIO& io, std::wstring topLine)
    : io_(io), topLine_(std::move(topLine)), canvas_(io.Width(), io.Height()) {}

TRect TProgram::Centred(int width, int height) const {
  // Centred on the desktop, as the layout itself is; given relative to the layout's origin.
  const TPoint o = LayoutOrigin();
  const int x = std::max(0, (DesktopWidth() - width) / 2) - o.X;
  const int y = std::max(0, (DesktopHeight() - height) / 2) - o.Y;
  return {x, y, x + width, y + height};
}

TPoint TProgram::LayoutOrigin() const {
  return {std::max(0, (DesktopWidth() - kLayoutWidth) / 2),
          std::max(0, (DesktopHeight() - (kLayoutHeight - 2)) / 2)};
}

bool TProgram::TooSmall() const {
  return io_.Width() < kLayoutWidth || io_.Height() < kLayoutHeight;
}

void TProgram::ShowHelp() {
  if (stack_.empty() || helpShown_) return;
  const TDialog& top = *stack_.back();
  if (top.Help.empty()) return;
  const std::wstring title = top.Title().empty() ? L"Help" : L"Help: " + top.Title();
  THelpBox box{Centred(THelpBox::WidthFor(title, top.Help), THelpBox::HeightFor(top.Help)), title,
               top.Help};
  helpShown_ = true;
  Execute(box);
  helpShown_ = false;
}

TCommand TProgram::Execute(TDialog& dialog) {
  dialog.SetModal(true);
  Loop(dialog);
  return dialog.Result();
}

void TProgram::Run(TDialog& mainWindow, const std::function<void()>& started) {
  mainWindow.SetModal(false);
  quit_ = false;
  Loop(mainWindow, started);
}

void TProgram::Quit() {
  quit_ = true;
  for (TDialog* d : stack_) d->End(cmQuit);
}

void TProgram::Loop(TDialog& dialog, const std::function<void()>& started) {
  dialog.Restart();
  if (quit_) dialog.End(cmQuit);
  for (TDialog* d : stack_) d->SetActive(false);
  stack_.push_back(&dialog);
  dialog.SetActive(true);
  dialog.KeepFocusValid();
  if (started) {
    Redraw();
    started();
  }
  while (!dialog.Ended()) {
    // A command may have greyed the control with the focus: the focus moves on first.
    dialog.KeepFocusValid();
    Redraw();
    const TEvent e = io_.Read();
    if (e.Kind != TEvent::TKind::Resize) notice_.clear();
    // Nothing can be seen on a screen too small: only a resize counts.
    if (TooSmall() && e.Kind != TEvent::TKind::Resize) continue;
    Dispatch(dialog, e);
  }
  stack_.pop_back();
  if (!stack_.empty()) {
    stack_.back()->SetActive(true);
    stack_.back()->KeepFocusValid();
  }
}

void TProgram::Dispatch(TDialog& top, const TEvent& e) {
  const auto status = [&top](TCommand c) {
    if (top.OnStatusCommand) top.OnStatusCommand(c);
  };
  switch (e.Kind) {
    case TEvent::TKind::Key:
      if (e.Key == key::kF10) {
        status(cmAbout);
      } else if (e.Key == key::kF1) {
        ShowHelp();
      } else if (IsExitKey(e.Key)) {
        status(cmQuit);
      } else {
        top.HandleKey(e.Key);
      }
      break;
    case TEvent::TKind::Click: {
      const int bottom = io_.Height() - 1;
      const int exitEnd = MarkedWidth(kStatusExitText) + 2;
      if (e.Where.Y == 0) {
        if (e.Where.X < static_cast<int>(topLine_.size()) + 2) status(cmAbout);
      } else if (e.Where.Y == bottom) {
        if (e.Where.X < exitEnd)
          status(cmQuit);
        else if (e.Where.X < exitEnd + 1 + MarkedWidth(kStatusHelpText) + 1)
          ShowHelp();
      } else {
        const TPoint o = LayoutOrigin();
        const TPoint p{e.Where.X - o.X - top.Bounds.AX, e.Where.Y - 1 - o.Y - top.Bounds.AY};
        if (top.Bounds.Moved(-top.Bounds.AX, -top.Bounds.AY).Contains(p)) top.HandleClick(p);
      }
      break;
    }
    case TEvent::TKind::Resize:
      canvas_.Resize(io_.Width(), io_.Height());
      break;
    case TEvent::TKind::None:
      break;
  }
}

std::wstring TProgram::Hint() const {
  if (stack_.empty()) return {};
  const TView* focused = stack_.back()->Current();
  return focused != nullptr ? focused->Hint() : std::wstring();
}

void TProgram::DrawLines() {
  const int w = canvas_.Width();
  const int bottom = canvas_.Height() - 1;
  canvas_.Fill({0, 0, w, 1}, L' ', TRole::MenuLine);
  canvas_.Text(1, 0, topLine_, TRole::MenuLine, w - 1);
  if (bottom <= 0) return;
  canvas_.Fill({0, bottom, w, bottom + 1}, L' ', TRole::MenuLine);
  int used = canvas_.MarkedText(1, bottom, kStatusExitText, TRole::MenuLine, TRole::MenuLineHot);
  used += 2 + canvas_.MarkedText(1 + used + 2, bottom, kStatusHelpText, TRole::MenuLine,
                                 TRole::MenuLineHot);
  // A confirmation of the last command comes first, then the information on the right; the
  // keys of the focused control take what room is left between. Two blank cells keep the
  // parts apart, the last column stays blank.
  int from = used + 3;
  if (!notice_.empty()) {
    canvas_.Text(from, bottom, notice_, TRole::MenuLineHot, std::max(w - 1 - from, 0));
    from += static_cast<int>(notice_.size()) + 2;
  }
  const int room = w - 1 - from;
  if (room <= 0) return;
  int infoX = w - 1;
  if (statusInfo_) {
    const std::wstring info = statusInfo_(room);
    const int len = static_cast<int>(info.size());
    infoX = std::max(from, w - 1 - len);
    canvas_.Text(infoX, bottom, info, TRole::MenuLine, w - 1 - infoX);
  }
  const std::wstring hint = notice_.empty() ? Hint() : std::wstring();
  if (!hint.empty() && from + static_cast<int>(hint.size()) + 2 <= infoX)
    canvas_.Text(from, bottom, hint, TRole::MenuLine);
}

void TProgram::DrawTooSmall() {
  const int w = canvas_.Width();
  const int h = canvas_.Height();
  canvas_.Fill({0, 0, w, h}, L' ', TRole::Desktop);
  const std::string text = "veldor needs a terminal of at least " + std::to_string(kLayoutWidth) +
                           "x" + std::to_string(kLayoutHeight) + "\nthis one is " +
                           std::to_string(io_.Width()) + "x" + std::to_string(io_.Height()) +
                           ": please make it larger";
  // Broken at blanks where the terminal is narrower than a sentence, so that the size needed
  // is never cut off.
  const std::vector<std::wstring> rows =
      SplitRows(Utf8ToWide(WrapText(text, static_cast<size_t>(std::max(w, 1)))));
  int y = std::max(0, (h - static_cast<int>(rows.size())) / 2);
  for (const std::wstring& row : rows) {
    const int len = static_cast<int>(row.size());
    canvas_.Text(std::max(0, (w - len) / 2), y++, row, TRole::Desktop);
  }
}

void TProgram::Redraw() {
  if (canvas_.Width() != io_.Width() || canvas_.Height() != io_.Height())
    canvas_.Resize(io_.Width(), io_.Height());
  canvas_.ResetClip();
  if (TooSmall()) {
    DrawTooSmall();
    io_.Show(canvas_, std::nullopt);
    return;
  }
  const TRect desktop{0, 1, canvas_.Width(), std::max(canvas_.Height() - 1, 1)};
  canvas_.Fill(desktop, glyph::kLightShade, TRole::Desktop);
  canvas_.SetClip(desktop);
  for (TDialog* d : stack_) d->Refresh();
  const TPoint o = LayoutOrigin();
  for (const TDialog* d : stack_) {
    d->Draw(canvas_, {o.X, 1 + o.Y});
    // The shadow: two columns to the right and one row below, inside the desktop.
    const TRect r = d->Bounds.Moved(o.X, 1 + o.Y);
    canvas_.Shade({r.BX, r.AY + 1, r.BX + 2, r.BY + 1});
    canvas_.Shade({r.AX + 2, r.BY, r.BX, r.BY + 1});
  }
  canvas_.ResetClip();
  DrawLines();
  std::optional<TPoint> cursor;
  if (!stack_.empty()) {
    const TDialog* top = stack_.back();
    if (const auto c = top->Cursor())
      cursor = TPoint{o.X + top->Bounds.AX + c->X, 1 + o.Y + top->Bounds.AY + c->Y};
  }
  io_.Show(canvas_, cursor);
}

}  // namespace veldor::ui

#include "ui/program.h"

#include <algorithm>

namespace veldor::ui {

TProgram::TProgram(TTerminalIO& io, std::wstring topLine)
    : io_(io), topLine_(std::move(topLine)), canvas_(io.Width(), io.Height()) {}

TRect TProgram::Centred(int width, int height) const {
  const int x = std::max(0, (DesktopWidth() - width) / 2);
  const int y = std::max(0, (DesktopHeight() - height) / 2);
  return {x, y, x + width, y + height};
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
      } else if (e.Key == key::Alt(L'x') || e.Key == key::Alt(L'X')) {
        status(cmQuit);
      } else {
        top.HandleKey(e.Key);
      }
      break;
    case TEvent::TKind::Click: {
      const int bottom = io_.Height() - 1;
      if (e.Where.Y == 0) {
        if (e.Where.X < static_cast<int>(topLine_.size()) + 2) status(cmAbout);
      } else if (e.Where.Y == bottom) {
        if (e.Where.X < MarkedWidth(kStatusExitText) + 2) status(cmQuit);
      } else {
        const TPoint p{e.Where.X - top.Bounds.AX, e.Where.Y - 1 - top.Bounds.AY};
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

void TProgram::DrawLines() {
  const int w = canvas_.Width();
  const int bottom = canvas_.Height() - 1;
  canvas_.Fill({0, 0, w, 1}, L' ', TRole::MenuLine);
  canvas_.Text(1, 0, topLine_, TRole::MenuLine, w - 1);
  if (bottom <= 0) return;
  canvas_.Fill({0, bottom, w, bottom + 1}, L' ', TRole::MenuLine);
  const int used =
      canvas_.MarkedText(1, bottom, kStatusExitText, TRole::MenuLine, TRole::MenuLineHot);
  // Information on the right, never over the item: two blank cells keep them apart.
  const int from = used + 3;
  const int room = w - 1 - from;
  if (!statusInfo_ || room <= 0) return;
  const std::wstring info = statusInfo_(room);
  const int len = static_cast<int>(info.size());
  const int x = std::max(from, w - 1 - len);
  canvas_.Text(x, bottom, info, TRole::MenuLine, w - 1 - x);
}

void TProgram::Redraw() {
  if (canvas_.Width() != io_.Width() || canvas_.Height() != io_.Height())
    canvas_.Resize(io_.Width(), io_.Height());
  canvas_.ResetClip();
  const TRect desktop{0, 1, canvas_.Width(), std::max(canvas_.Height() - 1, 1)};
  canvas_.Fill(desktop, glyph::kLightShade, TRole::Desktop);
  canvas_.SetClip(desktop);
  for (TDialog* d : stack_) d->Refresh();
  for (const TDialog* d : stack_) {
    d->Draw(canvas_, {0, 1});
    // The shadow: two columns to the right and one row below, inside the desktop.
    const TRect r = d->Bounds.Moved(0, 1);
    canvas_.Shade({r.BX, r.AY + 1, r.BX + 2, r.BY + 1});
    canvas_.Shade({r.AX + 2, r.BY, r.BX, r.BY + 1});
  }
  canvas_.ResetClip();
  DrawLines();
  std::optional<TPoint> cursor;
  if (!stack_.empty()) {
    const TDialog* top = stack_.back();
    if (const auto c = top->Cursor())
      cursor = TPoint{top->Bounds.AX + c->X, 1 + top->Bounds.AY + c->Y};
  }
  io_.Show(canvas_, cursor);
}

}  // namespace veldor::ui

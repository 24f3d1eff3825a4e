// The program's screen: the top-row line (row 0), the desktop, the status line (last row) and
// the stack of dialogs on the desktop, the bottom one the main window. Execute runs a dialog
// modally on top of the others; every key and click goes to the dialog on top, after the two
// lines have taken theirs (F10 and a click on row 0; Alt-X, F1 and clicks on the status
// items). Dialogs are laid out for an 80x24 screen; on a larger one that layout stands centred
// on the desktop, the same for every dialog and box. A smaller screen shows only what size is
// needed, until the terminal is made large enough.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/views.h"

namespace veldor::ui {

// What the program needs of a terminal; the ncurses one is TCursesTerminal, tests use a
// scripted one.
class TTerminalIO {
 public:
  virtual ~TTerminalIO() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Shows the canvas; the cursor stands at the cell given, or is hidden.
  virtual void Show(const TCanvas& canvas, std::optional<TPoint> cursor) = 0;
  // Blocks until the next key, click or resize.
  virtual TEvent Read() = 0;
  virtual void Beep() = 0;
};

class TProgram {
 public:
  // topLine: the text of the top-row line, whose key F10 and click give cmAbout.
  TProgram(TTerminalIO& io, std::wstring topLine);

  // Runs the dialog modally (Esc ends it with cmCancel) and returns the command it ended with.
  TCommand Execute(TDialog& dialog);
  // Runs the main window until Quit: a modeless window that Esc does not close. started runs
  // once the window is on the screen.
  void Run(TDialog& mainWindow, const std::function<void()>& started = {});
  void Quit();

  // The status line's right-hand text (beside "Alt-X Exit"), right-aligned. The function
  // makes it for the room the line has (in cells), at every redraw, so that it follows the
  // terminal's width.
  void SetStatusInfo(std::function<std::wstring(int room)> info) { statusInfo_ = std::move(info); }
  void SetStatusInfo(std::wstring info) {
    SetStatusInfo([text = std::move(info)](int) { return text; });
  }

  // A short confirmation for the status line, shown in place of the hint until the next key
  // or click.
  void SetNotice(std::wstring notice) { notice_ = std::move(notice); }

  // Draws everything and hands it to the terminal.
  void Redraw();
  const TCanvas& Canvas() const { return canvas_; }
  TTerminalIO& IO() { return io_; }
  // The desktop's size: the screen between the two lines.
  int DesktopWidth() const { return io_.Width(); }
  int DesktopHeight() const { return std::max(io_.Height() - 2, 0); }
  // A rectangle of the given size centred on the desktop, in the layout's coordinates (those
  // of dialog bounds).
  TRect Centred(int width, int height) const;
  // The desktop cell where the layout's (0, 0) stands: (0, 0) on an 80x24 screen.
  TPoint LayoutOrigin() const;
  // The screen is smaller than the layout needs.
  bool TooSmall() const;
  // Shows the dialog on top's help in a box (F1); nothing when it has none.
  void ShowHelp();

 private:
  void Loop(TDialog& dialog, const std::function<void()>& started = {});
  void Dispatch(TDialog& top, const TEvent& e);
  void DrawLines();
  void DrawTooSmall();
  // The hint of the control with the focus in the dialog on top.
  std::wstring Hint() const;

  TTerminalIO& io_;
  std::wstring topLine_;
  std::function<std::wstring(int)> statusInfo_;
  TCanvas canvas_;
  std::vector<TDialog*> stack_;
  std::wstring notice_;
  bool quit_ = false;
  bool helpShown_ = false;
};

// The screen size the dialogs are laid out for.
inline constexpr int kLayoutWidth = 80;
inline constexpr int kLayoutHeight = 24;

// The status line's items and where they stand, for the clicks.
inline constexpr const wchar_t* kStatusExitText = L"~Alt-X~ Exit";
inline constexpr const wchar_t* kStatusHelpText = L"~F1~ Help";

}  // namespace veldor::ui

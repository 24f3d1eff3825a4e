// A real terminal for end-to-end tests: runs a program (normally veldor) in a pseudo-terminal
// and keeps its screen in libvterm, which also answers the terminal queries the toolkit sends.
// Tests type keys one at a time, as a person would, wait for text to appear and read rows and
// cell colours.
//
// Typical use:
//
//   TTerminal t{VeldorPath(), {image}};
//   ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
//   t.PressAlt('r');                                   // the Remove button's hot key
//   ASSERT_TRUE(t.WaitForText("Are you sure to remove partition?")) << t.Dump();
//   t.Press(TKey::Enter);
//   t.PressAlt('x');
//   ASSERT_EQ(t.WaitForExit(), 0);
//
// Rows and columns count from 0; a row is exactly Cols() cells, each one character.
// All waits poll the terminal until their condition holds or the timeout passes; a timeout
// only bounds how long a broken program can hold a test up. For veldor, a condition that holds
// while it is still drawing is looked at once more when the screen is complete.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_dir.h"

struct VTerm;

namespace veldor::e2e {

using testing::TTestDir;

using namespace std::chrono_literals;
using TDuration = std::chrono::milliseconds;

inline constexpr TDuration kDefaultTimeout = 15s;

// The veldor program of this build.
std::string VeldorPath();

enum class TKey {
  Enter,
  Tab,
  BackTab,  // Shift-Tab
  Esc,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Space,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// One cell of the screen. A colour is a palette index 0..255, -1 for the terminal's default,
// or 0x1000000 + RGB for a direct colour.
struct TCell {
  std::string Text;  // the character as UTF-8 (" " for an empty cell)
  int Foreground = -1;
  int Background = -1;
  bool Bold = false;
  bool Reverse = false;
};

struct TTerminalOptions {
  int Rows = 25;
  int Cols = 80;
  // Pause after each key, so that each key reaches the control that has the focus by then.
  TDuration KeyGap = 100ms;
  // Extra pause after Esc, which the toolkit recognises only after a short wait: the key
  // that follows must not arrive in that wait, or the two read as one Alt key. Where the
  // program's key wait can be seen (WaitingForKey), the next key is sent only once the Esc
  // has been taken, however long that takes on a busy machine.
  TDuration EscGap = 250ms;
  // Working directory of the program (file dialogs start there); empty: the test's own.
  std::string WorkingDirectory;
  // TERM for the program.
  std::string Term = "xterm-256color";
  // What the terminal sends back when the program writes ENQ (05h), as PuTTY or an xterm with
  // an answerbackString do; empty (libvterm's own behaviour): nothing.
  std::string Answerback;
  // LANG and LC_ALL for the program.
  std::string Locale = "C.UTF-8";
  // Where the program looks for that locale first (LOCPATH): for one made for a test; empty,
  // the system's locales only.
  std::string LocalePath;
  // Called with each piece of output as it is read, once the screen shows it: every byte the
  // program writes, as it came. Benchmarks keep the bytes to count what a screen costs, or
  // time the pieces.
  std::function<void(std::string_view)> OnOutput;
};

class TTerminal {
 public:
  // Starts program with args (not including the program itself) in a new pseudo-terminal. The
  // program sees TERM from the options and a UTF-8 locale. Standard output and standard error
  // both go to the terminal.
  TTerminal(const std::string& program, const std::vector<std::string>& args,
            TTerminalOptions options = {});
  // Ends the program if it still runs (SIGTERM, then SIGKILL).
  ~TTerminal();
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;

  int Rows() const { return options_.Rows; }
  int Cols() const { return options_.Cols; }

  // ---- Waiting. Each returns true as soon as its condition holds, false after timeout.
  bool WaitForText(std::string_view text, TDuration timeout = kDefaultTimeout);
  bool WaitForTextGone(std::string_view text, TDuration timeout = kDefaultTimeout);
  bool WaitForRowText(int row, std::string_view text, TDuration timeout = kDefaultTimeout);
  bool WaitUntil(const std::function<bool()>& condition, TDuration timeout = kDefaultTimeout);
  // As WaitUntil, but tests the condition after every chunk of output instead of every 20 ms:
  // for measuring when a screen becomes complete.
  bool WaitUntilEachChunk(const std::function<bool()>& condition,
                          TDuration timeout = kDefaultTimeout);
  // Reads the program's output for the given time (the screen follows it).
  void Pump(TDuration duration);
  // Waits until the program has taken every key sent so far and drawn what follows from
  // them (at most timeout): for veldor, until it sleeps in its key wait with no input left
  // and all its output read. For a program whose state cannot be seen that way, until the
  // screen has not changed for quiet.
  void Settle(TDuration quiet = 300ms, TDuration timeout = kDefaultTimeout);
  // True when the program sleeps waiting for a key with nothing unread in its input; nothing
  // if that cannot be seen (another program, or no access to its state).
  std::optional<bool> WaitingForKey();

  // ---- Keys; each is followed by the key gap.
  void Press(TKey key);
  void PressShift(TKey key);
  void PressCtrl(char letter);
  // Alt plus a letter or digit: hot keys of buttons and labels.
  void PressAlt(char c);
  // Each character as one key (UTF-8 text).
  void Type(std::string_view text);
  // Bytes written to the program at once, as a terminal passes on keys typed while the
  // program was busy; followed by the key gap.
  void SendBytes(std::string_view bytes);
  // A left click on a cell (the program must have enabled the mouse).
  void Click(int row, int col);
  // Gives the terminal a new size, as a user resizing its window: the program gets SIGWINCH.
  void Resize(int rows, int cols);

  // ---- The screen.
  std::string Row(int row) const;  // exactly Cols() characters, as UTF-8
  std::vector<std::string> Screen() const;
  std::string ScreenText() const;  // all rows joined by '\n'
  // count characters of a row from col (fewer at the right edge).
  std::string Text(int row, int col, int count) const;
  TCell Cell(int row, int col) const;
  // Row and column of the first cell where text starts, searching rows from the top.
  struct TPosition {
    int Row = -1, Col = -1;
  };
  std::optional<TPosition> Find(std::string_view text) const;
  bool Contains(std::string_view text) const { return Find(text).has_value(); }
  // The screen with row numbers, for failure messages.
  std::string Dump() const;
  // Times the program rang the bell.
  int Bells() const { return bells_; }
  // True once the program switched to the alternate screen (as full-screen programs do).
  bool UsedAlternateScreen() const { return usedAltScreen_; }
  // The terminal's state as the program left it so far: on the alternate screen, reporting
  // the mouse, showing the cursor, and whether the pseudo-terminal is in line mode (canonical
  // input with echo, as a shell expects it).
  bool OnAlternateScreen() const { return onAltScreen_; }
  bool MouseReporting() const { return mouseReporting_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool LineMode() const;

  // ---- The program's end.
  // The program's process id.
  pid_t Pid() const { return pid_; }
  // Sends the program a signal.
  void Signal(int sig);
  // Closes the terminal's side of the pseudo-terminal, as a window that closes or a dropped
  // connection does: the program's terminal hangs up. Nothing is read from it afterwards.
  void HangUp();
  bool Running();
  // Exit code (128 + signal for a signal), or nothing if it still runs after timeout.
  std::optional<int> WaitForExit(TDuration timeout = kDefaultTimeout);

 private:
  friend struct TTerminalCallbacks;
  bool ReadOnce(int timeoutMs);
  // Settle for veldor: false after timeout.
  bool WaitUntilWaitingForKey(TDuration timeout);
  // True while veldor has work left before it sleeps in its key wait again, so its screen
  // may be half drawn.
  bool Drawing();
  // Tests condition, then reads output for step (zero: one chunk), until it holds or timeout.
  bool WaitReading(const std::function<bool()>& condition, TDuration timeout, TDuration step);
  void Reap(bool block);
  void NoteMouseModes(std::string_view bytes);
  static std::string ExpandRepeats(std::string_view bytes);

  TTerminalOptions options_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  VTerm* vt_ = nullptr;
  int bells_ = 0;
  bool usedAltScreen_ = false;
  bool onAltScreen_ = false;
  bool mouseReporting_ = false;
  std::string pending_;  // the end of the output that may begin a mode sequence
  bool cursorVisible_ = true;
  uint64_t changes_ = 0;  // counts output chunks, for Settle
};

// ---- Files for the tests.

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace veldor::e2e

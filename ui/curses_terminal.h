// The terminal: ncurses reads its description, sets its modes up and reads keys and xterm
// mouse clicks without any timer (the program sleeps in the read while idle); the screen goes
// out through TScreenWriter, only what changed, in one write per screen. The terminal's modes
// are given back on every way out: the normal end, an exception (RestoreTerminal), a fault,
// and every signal that ends the program (SIGHUP, SIGTERM, SIGINT, SIGQUIT and the others).
// Those signals are held back except while the program waits for a key, so a signal never
// cuts a disk write short: the program restores the terminal, writes nothing more and ends by
// the signal. A terminal that goes away (hang-up, end of input) ends it the same way as SIGHUP.
// A stop (Ctrl-Z) waits for the key wait too, gives the terminal back until the program is
// continued, and then draws the whole screen again.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "ui/program.h"
#include "ui/screen_writer.h"

namespace veldor::ui {

class TCursesTerminal final : public TTerminalIO {
 public:
  // Why the terminal named by TERM cannot be driven (unset, unknown, no terminal database),
  // as one sentence; empty when it can. Changes nothing on the screen.
  static std::string TerminalTypeProblem();

  // Takes over the terminal on standard input and output; throws std::runtime_error when
  // ncurses cannot drive it.
  TCursesTerminal();
  ~TCursesTerminal() override;
  TCursesTerminal(const TCursesTerminal&) = delete;
  TCursesTerminal& operator=(const TCursesTerminal&) = delete;

  int Width() const override;
  int Height() const override;
  void Show(const TCanvas& canvas, std::optional<TPoint> cursor) override;
  TEvent Read() override;
  void Beep() override;

  // Puts the terminal back as it was; does nothing when it already is. Safe to call twice.
  static void RestoreTerminal();

 private:
  // The next key with get_wch's status (OK, KEY_CODE_YES, ERR), or a status of its own for a
  // byte from a meta Alt that is no character of the locale.
  int NextKey(wint_t& ch);
  std::optional<TEvent> Translate(int status, wint_t ch);
  // A stop that was asked for: the terminal given back, the program stopped and continued,
  // the terminal taken again. False when none was asked for.
  bool TakeStop();
  bool utf8_ = false;
  // A locale of one byte a character (C, Latin-1): keys are read byte by byte.
  bool singleByte_ = false;
  // Sends the screen: what the terminal shows now, and only the cells that differ.
  std::unique_ptr<TScreenWriter> writer_;
  // Input read together with an Esc that is not part of it, in the order it came.
  std::deque<TEvent> pending_;
};

}  // namespace veldor::ui

// The terminal through ncurses: the canvas drawn with the terminal's own colours and line set,
// keys and xterm mouse clicks read without any timer (the program sleeps in the read while
// idle), and the terminal's modes given back on every way out: the normal end, an exception
// (RestoreTerminal), a fault, and every signal that ends the program (SIGHUP, SIGTERM,
// SIGINT, SIGQUIT and the others). Those signals are held back except while the program waits
// for a key, so a signal never cuts a disk write short: the program restores the terminal,
// writes nothing more and ends by the signal. A terminal that goes away (hang-up, end of
// input) ends it the same way as SIGHUP.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "ui/program.h"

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
  void SetUpColours();
  // The next key with get_wch's status (OK, KEY_CODE_YES, ERR), or a status of its own for a
  // byte from a meta Alt that is no character of the locale.
  int NextKey(wint_t& ch);
  std::optional<TEvent> Translate(int status, wint_t ch);
  bool utf8_ = false;
  // A locale of one byte a character (C, Latin-1): keys are read byte by byte.
  bool singleByte_ = false;
  // What the terminal shows now: only cells that differ are handed to ncurses again.
  TCanvas shown_{0, 0};
  // Input read together with an Esc that is not part of it, in the order it came.
  std::deque<TEvent> pending_;
  // Per role: the ncurses attributes and colour pair.
  struct TLook {
    unsigned Attributes = 0;
    short Pair = 0;
  };
  std::array<TLook, static_cast<size_t>(TRole::Count)> looks_{};
};

}  // namespace veldor::ui

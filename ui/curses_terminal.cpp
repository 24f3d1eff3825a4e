#include "ui/curses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <stdexcept>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "ui/palette.h"

namespace veldor::ui {

namespace {

// Every signal whose default is to end the program and that can wait: held, so that it ends
// the program only in the key wait, after the terminal is back.
constexpr int kHeldSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT,   SIGPIPE,
                                SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                                SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};
// Faults cannot wait (they would recur at once): they end the program where they happen, but
// with the terminal given back first.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// NextKey's status for a byte with the eighth bit set that is no character of the locale: from
// a terminal whose Alt is meta, Alt and the byte's lower seven bits.
constexpr int kEighthBitByte = KEY_CODE_YES + 1;
// How long a lone Esc waits for the rest of an escape sequence (Alt+key, function keys).
constexpr int kEscDelayMs = 50;

// Keys as xterm-compatible terminals send them, for terminal descriptions that lack them (an
// emulator that says it is a vt100 still sends F10 and Home the xterm way).
struct TKeySequence {
  const char* Bytes;
  int Code;
};
const TKeySequence kXtermKeys[] = {
    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},
    {"\033OS", KEY_F(4)},    {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},     {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},    {"\033[2~", KEY_IC},
    {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033[Z", KEY_BTAB},
};

volatile sig_atomic_t gSignal = 0;
bool gActive = false;
sigset_t gWaitMask;  // the mask while waiting for a key: the held signals let through

extern "C" void NoteSignal(int sig) {
  gSignal = sig;
}

// The set of held signals: the fixed ones and the real-time ones.
sigset_t HeldSet() {
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kHeldSignals) sigaddset(&held, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&held, s);
  return held;
}

// Ends the program by the signal it received, after the terminal is back. A quit from the
// keyboard ends it like any other signal: without leaving a core file behind.
[[noreturn]] void DieBy(int sig) {
  TCursesTerminal::RestoreTerminal();
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  ::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
  _exit(128 + sig);
}

extern "C" void RestoreAndFault(int sig) {
  // The program is lost anyway; what matters is a usable terminal afterwards.
  TCursesTerminal::RestoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A held signal that arrived, taken in the key wait: also one still pending because the wait
// ended with input (or a hang-up) before the kernel delivered it.
void TakeHeldSignals() {
  if (gSignal != 0) DieBy(gSignal);
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  const sigset_t held = HeldSet();
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&held, s) == 1 && sigismember(&pending, s) == 1) DieBy(s);
}

// The terminal on standard input is gone: the line hung up, or reading it gives end of file
// (it reports input, yet none is there).
bool HungUp(const pollfd& in) {
  if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((in.revents & POLLIN) == 0) return false;
  int unread = 0;
  return ioctl(in.fd, FIONREAD, &unread) == 0 && unread == 0;
}

// The character a cell shows is the line set for frames, Unicode in a UTF-8 locale, else a
// plain stand-in. The line-set character of a frame glyph (ACS_HLINE and the like, as
// ncurses maps them for this terminal), 0 for a character that is no line.
chtype NarrowLineSetChar(wchar_t ch) {
  switch (ch) {
    case glyph::kHorizontal:
      return ACS_HLINE;
    case glyph::kVertical:
      return ACS_VLINE;
    case glyph::kTopLeft:
      return ACS_ULCORNER;
    case glyph::kTopRight:
      return ACS_URCORNER;
    case glyph::kBottomLeft:
      return ACS_LLCORNER;
    case glyph::kBottomRight:
      return ACS_LRCORNER;
    default:
      return 0;
  }
}

// The plain stand-in for a character a terminal without UTF-8 has no form for.
wchar_t Plain(wchar_t ch) {
  switch (ch) {
    case glyph::kLowerHalf:
    case glyph::kUpperHalf:
    case glyph::kLightShade:
      return L' ';
    case glyph::kMediumShade:
      return L'#';
    case glyph::kSquare:
      return L'*';
    case glyph::kUpArrow:
      return L'^';
    case glyph::kDownArrow:
      return L'v';
    case glyph::kLeftArrow:
      return L'<';
    case glyph::kRightArrow:
      return L'>';
    case glyph::kBullet:
      return L'*';
    default:
      return ch < 0x80 ? ch : L'?';
  }
}

}  // namespace

std::string TCursesTerminal::TerminalTypeProblem() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "TERM is not set; set it to the type of this terminal (for instance xterm)";
  int error = 0;
  const int found = setupterm(nullptr, STDOUT_FILENO, &error);
  // Only a look: the screen is set up afresh when the program starts.
  if (found == OK) del_curterm(cur_term);
  const std::string name = term;
  if (found == OK) return {};
  if (error == 1) return "TERM=" + name + " is a hardcopy terminal; the screen needs a display";
  if (error == -1)
    return "TERM=" + name + ": no terminal database (terminfo) was found to describe it";
  return "TERM=" + name +
         " is a terminal type the terminal database (terminfo) does not describe well enough "
         "for a screen; set TERM to the type of this terminal (for instance xterm)";
}

TCursesTerminal::TCursesTerminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  singleByte_ = MB_CUR_MAX == 1;
  // The held signals are ours before ncurses starts (it then leaves them alone) and stay
  // held back outside the key wait.
  const sigset_t held = HeldSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  gWaitMask = previous;
  struct sigaction sa {};
  sa.sa_handler = NoteSignal;
  sigemptyset(&sa.sa_mask);
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&held, s) != 1) continue;
    sigdelset(&gWaitMask, s);
    sigaction(s, &sa, nullptr);
  }
  // Fault handlers only where nobody else (a sanitizer, a debugger's helper) has one.
  struct sigaction fault {};
  fault.sa_handler = RestoreAndFault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  for (const int s : kFaultSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        (current.sa_flags & SA_SIGINFO) == 0)
      sigaction(s, &fault, nullptr);
  }

  set_escdelay(kEscDelayMs);
  // newterm, unlike initscr, hands a failure back instead of ending the program.
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    for (int s = 1; s < NSIG; ++s)
      if (sigismember(&held, s) == 1) ::signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    throw std::runtime_error(
        "the terminal (TERM=" + std::string(std::getenv("TERM") ? std::getenv("TERM") : "") +
        ") cannot be used for the screen");
  }
  gActive = true;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // No look for typed keys during an update: ncurses would send the screen in one small write
  // per row to look between them; the whole screen goes in one write instead.
  typeahead(-1);
  keypad(stdscr, TRUE);
  // All eight bits of each byte: a terminal whose Alt sets the eighth bit sends Alt keys so.
  meta(stdscr, TRUE);
  for (const TKeySequence& k : kXtermKeys)
    if (key_defined(k.Bytes) == 0) define_key(k.Bytes, k.Code);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  mousemask(BUTTON1_PRESSED, nullptr);
  mouseinterval(0);
  SetUpColours();
}

TCursesTerminal::~TCursesTerminal() {
  RestoreTerminal();
}

void TCursesTerminal::RestoreTerminal() {
  if (!gActive) return;
  gActive = false;
  curs_set(1);
  endwin();
  // Some terminals bring back the cursor state of the start with the normal screen: the
  // cursor is shown once more after it.
  if (cursor_normal != nullptr) {
    putp(cursor_normal);
    std::fflush(stdout);
  }
}

void TCursesTerminal::SetUpColours() {
  const bool colour = has_colors();
  if (colour) start_color();
  std::map<std::pair<int, int>, short> pairs;
  for (size_t i = 0; i < looks_.size(); ++i) {
    const TColours& c = ColoursOf(static_cast<TRole>(i));
    TLook look;
    if (colour && COLORS >= 8) {
      int fg = c.Foreground, bg = c.Background;
      if (COLORS < 16) {
        // Eight colours: bright foregrounds are bold, backgrounds take their dark form.
        if (fg >= 8) {
          fg -= 8;
          look.Attributes |= A_BOLD;
        }
        bg &= 7;
      }
      auto [it, added] = pairs.try_emplace({fg, bg}, static_cast<short>(pairs.size() + 1));
      if (added && it->second < COLOR_PAIRS)
        init_pair(it->second, static_cast<short>(fg), static_cast<short>(bg));
      look.Pair = it->second < COLOR_PAIRS ? it->second : 0;
    } else {
      if (c.Bold) look.Attributes |= A_BOLD;
      if (c.Reverse) look.Attributes |= A_REVERSE;
      if (c.Underline) look.Attributes |= A_UNDERLINE;
    }
    looks_[i] = look;
  }
}

int TCursesTerminal::Width() const {
  return COLS;
}

int TCursesTerminal::Height() const {
  return LINES;
}

void TCursesTerminal::Show(const TCanvas& canvas, std::optional<TPoint> cursor) {
  const int h = std::min(canvas.Height(), LINES);
  const int w = std::min(canvas.Width(), COLS);
  const bool fresh = shown_.Width() != canvas.Width() || shown_.Height() != canvas.Height();
  if (fresh) shown_.Resize(canvas.Width(), canvas.Height());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const TCell& cell = canvas.At(x, y);
      if (!fresh && shown_.At(x, y) == cell) continue;
      shown_.Put(x, y, cell.Ch, cell.Role);
      const TLook& look = looks_[static_cast<size_t>(cell.Role)];
      if (!utf8_) {
        chtype narrow = NarrowLineSetChar(cell.Ch);
        if (narrow == 0)
          narrow = static_cast<chtype>(Plain(cell.Ch < 0x20 ? L' ' : cell.Ch) & 0x7F);
        mvaddch(y, x, narrow | look.Attributes | static_cast<chtype>(COLOR_PAIR(look.Pair)));
        continue;
      }
      cchar_t cc;
      wchar_t text[2] = {cell.Ch, L'\0'};
      attr_t attrs = look.Attributes;
      // A run of line characters (a frame's top and bottom) goes through the terminal's line
      // set, one byte a character, where it has one; a line character alone (a frame's side)
      // stays Unicode, as switching the line set on and off would cost far more than its
      // three bytes. ncurses itself draws the line set as Unicode on terminals where it
      // breaks in UTF-8 (the Linux console, screen).
      const chtype acs = NarrowLineSetChar(cell.Ch);
      const bool inRun = NarrowLineSetChar(canvas.At(x - 1, y).Ch) != 0 ||
                         NarrowLineSetChar(canvas.At(x + 1, y).Ch) != 0;
      if ((acs & A_ALTCHARSET) != 0 && inRun) {
        text[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
        attrs |= A_ALTCHARSET;
      } else if (cell.Ch < 0x20) {
        text[0] = L' ';
      }
      setcchar(&cc, text, attrs, look.Pair, nullptr);
      mvadd_wch(y, x, &cc);
    }
  }
  if (cursor && cursor->X >= 0 && cursor->X < w && cursor->Y >= 0 && cursor->Y < h) {
    move(cursor->Y, cursor->X);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

void TCursesTerminal::Beep() {
  beep();
}

int TCursesTerminal::NextKey(wint_t& ch) {
  // get_wch takes a byte that is no character of the locale (any byte from 80h on in the C
  // locale) for the start of a longer one and waits for more: bytes are read one by one here
  // and each one is the locale's character, if it is one.
  if (!singleByte_) return get_wch(&ch);
  const int c = getch();
  if (c == ERR) return ERR;
  ch = static_cast<wint_t>(c);
  if (c >= KEY_MIN) return KEY_CODE_YES;
  if (c < 0x80) return OK;
  const wint_t wide = btowc(c);
  if (wide == WEOF) return kEighthBitByte;
  ch = wide;
  return OK;
}

std::optional<TEvent> TCursesTerminal::Translate(int status, wint_t ch) {
  if (status == kEighthBitByte) {
    const wint_t low = ch & 0x7F;
    if (low < 0x20 || low == 0x7F) return std::nullopt;
    return TEvent::KeyPress(key::Alt(low));
  }
  if (status == OK) {
    switch (ch) {
      case L'\r':
      case L'\n':
        return TEvent::KeyPress(key::kEnter);
      case L'\t':
        return TEvent::KeyPress(key::kTab);
      case 0x7F:
      case 0x08:
        return TEvent::KeyPress(key::kBackspace);
      case 0x1B: {
        // Esc and a printable character or a key at once is Alt+key; a lone Esc has already
        // waited for more. Anything else behind the Esc (another Esc, Tab, Enter, a click) is
        // input typed ahead while the program was busy: it comes next, it is never dropped.
        wint_t next = 0;
        const int more = NextKey(next);
        if (more == ERR) return TEvent::KeyPress(key::kEsc);
        if (more == OK && next != 0x1B && next >= 0x20) return TEvent::KeyPress(key::Alt(next));
        const std::optional<TEvent> after = Translate(more, next);
        if (more == KEY_CODE_YES && after && after->Kind == TEvent::TKind::Key)
          return TEvent::KeyPress(key::Alt(after->Key));
        // A nested Esc may have queued what followed it: this one comes first.
        if (after) pending_.push_front(*after);
        return TEvent::KeyPress(key::kEsc);
      }
      default:
        if (ch < 0x20) return std::nullopt;
        return TEvent::KeyPress(static_cast<TKeyCode>(ch));
    }
  }
  if (status != KEY_CODE_YES) return std::nullopt;
  switch (ch) {
    case KEY_ENTER:
      return TEvent::KeyPress(key::kEnter);
    case KEY_BTAB:
      return TEvent::KeyPress(key::kBackTab);
    case KEY_BACKSPACE:
      return TEvent::KeyPress(key::kBackspace);
    case KEY_DC:
      return TEvent::KeyPress(key::kDelete);
    case KEY_IC:
      return TEvent::KeyPress(key::kInsert);
    case KEY_HOME:
      return TEvent::KeyPress(key::kHome);
    case KEY_END:
      return TEvent::KeyPress(key::kEnd);
    case KEY_UP:
      return TEvent::KeyPress(key::kUp);
    case KEY_DOWN:
      return TEvent::KeyPress(key::kDown);
    case KEY_LEFT:
      return TEvent::KeyPress(key::kLeft);
    case KEY_RIGHT:
      return TEvent::KeyPress(key::kRight);
    case KEY_PPAGE:
      return TEvent::KeyPress(key::kPageUp);
    case KEY_NPAGE:
      return TEvent::KeyPress(key::kPageDown);
    case KEY_RESIZE:
      return TEvent{TEvent::TKind::Resize, 0, {}};
    case KEY_MOUSE: {
      MEVENT m;
      if (getmouse(&m) == OK && (m.bstate & BUTTON1_PRESSED)) return TEvent::ClickAt(m.x, m.y);
      return std::nullopt;
    }
    default:
      if (ch >= static_cast<wint_t>(KEY_F(1)) && ch <= static_cast<wint_t>(KEY_F(12)))
        return TEvent::KeyPress(key::F(static_cast<int>(ch) - KEY_F(0)));
      return std::nullopt;
  }
}

TEvent TCursesTerminal::Read() {
  if (!pending_.empty()) {
    const TEvent e = pending_.front();
    pending_.pop_front();
    return e;
  }
  for (;;) {
    TakeHeldSignals();
    wint_t ch = 0;
    const int status = NextKey(ch);
    if (status != ERR) {
      if (const auto e = Translate(status, ch)) return *e;
      continue;
    }
    // Nothing buffered: sleep until input or one of the held signals comes.
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&in, 1, nullptr, &gWaitMask);
    TakeHeldSignals();
    // The terminal went away (the window closed, the connection dropped): the end a hang-up
    // signal brings, whether or not one came.
    if (ready > 0 && HungUp(in)) DieBy(SIGHUP);
  }
}

}  // namespace veldor::ui

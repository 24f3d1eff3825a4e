#include "ui/curses_terminal.h"

#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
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
// A stop asked for (Ctrl-Z, kill -TSTP), taken in the key wait as the held signals are; only
// where the stop signal had its default action when the program started.
volatile sig_atomic_t gStopAsked = 0;
bool gStopsHere = false;
bool gActive = false;
sigset_t gWaitMask;  // the mask while waiting for a key: the held signals let through

extern "C" void NoteSignal(int sig) {
  gSignal = sig;
}

extern "C" void NoteStop(int) {
  gStopAsked = 1;
}

sigset_t StopSet() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  return stop;
}

void CatchStop() {
  struct sigaction sa {};
  sa.sa_handler = NoteStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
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

// The writer of the screen, for the ways out that give the terminal back.
TScreenWriter* gWriter = nullptr;

// Output goes to the terminal in one write per screen; ncurses has nothing buffered then.
void WriteAll(const std::string& bytes) {
  std::fflush(stdout);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: the key wait notices
    done += static_cast<size_t>(n);
  }
}

std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1) ? s : "";
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

// Capability strings with their delays, the way ncurses sends them to this terminal.
std::string* gPutInto = nullptr;
int PutByte(int c) {
  gPutInto->push_back(static_cast<char>(c));
  return c;
}
void PutCapability(std::string& out, const std::string& capability) {
  gPutInto = &out;
  tputs(capability.c_str(), 1, PutByte);
  gPutInto = nullptr;
}

// A UTF-8 terminal may ignore the switch to the line set (the Linux console, screen): the
// terminal description says so in its U8 number, NCURSES_NO_UTF8_ACS overrides it, as for
// ncurses.
bool LineSetBreaksInUtf8() {
  if (const char* env = std::getenv("NCURSES_NO_UTF8_ACS")) return std::atoi(env) != 0;
  const int u8 = tigetnum("U8");
  if (u8 >= 0) return u8 != 0;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strstr(term, "linux") != nullptr;
}

// The terminal's capabilities as its terminal description (and ncurses's line-set map) give
// them.
TTermCaps CapabilitiesOfThisTerminal(bool utf8) {
  TTermCaps c;
  c.CursorAddress = Capability("cup");
  c.RowAddress = Capability("vpa");
  c.ColumnAddress = Capability("hpa");
  c.CursorRight = Capability("cuf");
  c.CursorRightOne = Capability("cuf1");
  c.CursorLeft = Capability("cub");
  c.CursorLeftOne = Capability("cub1");
  c.CarriageReturn = Capability("cr");
  c.CursorDown = Capability("cud");
  c.CursorDownOne = Capability("cud1");
  c.CursorUp = Capability("cuu");
  c.CursorUpOne = Capability("cuu1");
  c.Home = Capability("home");
  c.Clear = Capability("clear");
  c.ClearToEnd = Capability("el");
  c.EraseChars = Capability("ech");
  c.Repeat = Capability("rep");
  c.SetForeground = Capability("setaf");
  c.SetBackground = Capability("setab");
  c.OriginalColours = Capability("op");
  c.ExitAttributes = Capability("sgr0");
  c.Bold = Capability("bold");
  c.Reverse = Capability("rev");
  c.Underline = Capability("smul");
  c.EnterLineSet = Capability("smacs");
  c.ExitLineSet = Capability("rmacs");
  c.CursorInvisible = Capability("civis");
  c.CursorVisible = Capability("cnorm");
  c.AutoMarginsOff = Capability("rmam");
  c.AutoMarginsOn = Capability("smam");
  const int colours = tigetnum("colors");
  c.Colours = !c.SetForeground.empty() && !c.SetBackground.empty() && colours > 0 ? colours : 0;
  c.BackColourErase = Flag("bce");
  c.AutoMargins = Flag("am");
  c.WrapPending = Flag("xenl");
  c.MoveInAttributes = Flag("msgr");
  // A line feed keeps the column unless the terminal driver adds a carriage return to it.
  termios modes{};
  c.DownKeepsColumn =
      c.CursorDownOne != "\n" || (tcgetattr(STDOUT_FILENO, &modes) == 0 &&
                                  ((modes.c_oflag & OPOST) == 0 || (modes.c_oflag & ONLCR) == 0));
  c.Utf8 = utf8;
  if (!c.EnterLineSet.empty() && !c.ExitLineSet.empty() && !(utf8 && LineSetBreaksInUtf8())) {
    const chtype frameChars[] = {ACS_HLINE,    ACS_VLINE,    ACS_ULCORNER,
                                 ACS_URCORNER, ACS_LLCORNER, ACS_LRCORNER};
    for (size_t i = 0; i < std::size(frameChars); ++i)
      if ((frameChars[i] & A_ALTCHARSET) != 0)
        c.LineSet[i] = static_cast<char>(frameChars[i] & A_CHARTEXT);
  }
  return c;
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
  struct sigaction stop {};
  if (sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler == SIG_DFL) {
    const sigset_t stopSet = StopSet();
    sigprocmask(SIG_BLOCK, &stopSet, nullptr);
    sigdelset(&gWaitMask, SIGTSTP);
    CatchStop();
    gStopsHere = true;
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
    if (gStopsHere) ::signal(SIGTSTP, SIG_DFL);
    gStopsHere = false;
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
  // ncurses sets the terminal's modes up (alternate screen, keypad, mouse) in its first
  // update; what it shows is then drawn by the writer alone, ncurses would only clear it.
  clearok(curscr, FALSE);
  refresh();
  writer_ = std::make_unique<TScreenWriter>(CapabilitiesOfThisTerminal(utf8_), PutCapability);
  gWriter = writer_.get();
}

TCursesTerminal::~TCursesTerminal() {
  RestoreTerminal();
  gWriter = nullptr;
}

void TCursesTerminal::RestoreTerminal() {
  if (!gActive) return;
  gActive = false;
  if (gWriter != nullptr) WriteAll(gWriter->Plain());
  curs_set(1);
  endwin();
  // Some terminals bring back the cursor state of the start with the normal screen: the
  // cursor is shown once more after it.
  if (cursor_normal != nullptr) {
    putp(cursor_normal);
    std::fflush(stdout);
  }
}

int TCursesTerminal::Width() const {
  return COLS;
}

int TCursesTerminal::Height() const {
  return LINES;
}

void TCursesTerminal::Show(const TCanvas& canvas, std::optional<TPoint> cursor) {
  WriteAll(writer_->Frame(canvas, COLS, LINES, cursor));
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
      // The terminal keeps, clips or moves what it showed: drawn afresh.
      writer_->Forget();
      untouchwin(stdscr);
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

bool TCursesTerminal::TakeStop() {
  if (gStopAsked == 0) return false;
  gStopAsked = 0;
  // The shell gets the terminal as it was; the program stops as the default action would
  // stop it and, once continued, takes the terminal back and draws all of the screen.
  WriteAll(writer_->Plain());
  endwin();
  if (cursor_normal != nullptr) {
    putp(cursor_normal);
    std::fflush(stdout);
  }
  const sigset_t stop = StopSet();
  ::signal(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  CatchStop();
  refresh();
  writer_->Forget();
  return true;
}

TEvent TCursesTerminal::Read() {
  if (!pending_.empty()) {
    const TEvent e = pending_.front();
    pending_.pop_front();
    return e;
  }
  for (;;) {
    TakeHeldSignals();
    if (TakeStop()) return TEvent{TEvent::TKind::Resize, 0, {}};
    // ncurses would update its own idea of the screen in the read if its window counted as
    // changed (a resize marks it so): the screen is the writer's alone.
    untouchwin(stdscr);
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

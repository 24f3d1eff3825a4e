#include "tests/e2e/terminal_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "text/utf8.h"

#ifndef VELDOR_PROGRAM_PATH
#error "VELDOR_PROGRAM_PATH must name the built veldor program"
#endif

namespace veldor::e2e {

using Clock = std::chrono::steady_clock;

std::string VeldorPath() {
  return VELDOR_PROGRAM_PATH;
}

struct TTerminalCallbacks {
  // What libvterm would send to the program: key presses and the answers to its queries.
  static void Output(const char* bytes, size_t len, void* user) {
    auto* t = static_cast<TTerminal*>(user);
    while (len > 0 && t->master_ >= 0) {
      const ssize_t n = ::write(t->master_, bytes, len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes += n;
      len -= static_cast<size_t>(n);
    }
  }
  static int Bell(void* user) {
    ++static_cast<TTerminal*>(user)->bells_;
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* t = static_cast<TTerminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) {
      if (value->boolean) t->usedAltScreen_ = true;
      t->onAltScreen_ = value->boolean != 0;
    }
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = value->boolean != 0;
    return 0;  // let the screen layer handle it as usual
  }
};

namespace {

std::string ToUtf8(uint32_t cp) {
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(cp));
  return out;
}

// Splits UTF-8 text into its characters, one string each.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> chars;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    n = std::min(n, text.size() - i);
    chars.emplace_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

uint32_t FirstCodePoint(std::string_view ch) {
  const auto b = static_cast<uint8_t>(ch[0]);
  if (b < 0x80) return b;
  uint32_t cp = 0;
  size_t n = 0;
  if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F;
    n = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    n = 2;
  } else {
    cp = b & 0x07;
    n = 3;
  }
  for (size_t k = 1; k <= n && k < ch.size(); ++k)
    cp = (cp << 6) | (static_cast<uint8_t>(ch[k]) & 0x3F);
  return cp;
}

int ColourCode(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 0x1000000 + (c.rgb.red << 16) + (c.rgb.green << 8) + c.rgb.blue;
}

VTermKey KeyCode(TKey key) {
  switch (key) {
    case TKey::Enter:
      return VTERM_KEY_ENTER;
    case TKey::Tab:
    case TKey::BackTab:
      return VTERM_KEY_TAB;
    case TKey::Esc:
      return VTERM_KEY_ESCAPE;
    case TKey::Backspace:
      return VTERM_KEY_BACKSPACE;
    case TKey::Up:
      return VTERM_KEY_UP;
    case TKey::Down:
      return VTERM_KEY_DOWN;
    case TKey::Left:
      return VTERM_KEY_LEFT;
    case TKey::Right:
      return VTERM_KEY_RIGHT;
    case TKey::Insert:
      return VTERM_KEY_INS;
    case TKey::Delete:
      return VTERM_KEY_DEL;
    case TKey::Home:
      return VTERM_KEY_HOME;
    case TKey::End:
      return VTERM_KEY_END;
    case TKey::PageUp:
      return VTERM_KEY_PAGEUP;
    case TKey::PageDown:
      return VTERM_KEY_PAGEDOWN;
    case TKey::Space:
      return VTERM_KEY_NONE;
    default:
      break;
  }
  const int f = static_cast<int>(key) - static_cast<int>(TKey::F1) + 1;
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION(f));
}

}  // namespace

TTerminal::TTerminal(const std::string& program, const std::vector<std::string>& args,
                     TTerminalOptions options)
    : options_(std::move(options)) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options_.Rows);
  ws.ws_col = static_cast<unsigned short>(options_.Cols);
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The program sees a plain terminal, not the one the tests may run in.
    for (const char* v :
         {"TMUX", "TMUX_PANE", "STY", "TERM_PROGRAM", "TERM_PROGRAM_VERSION", "COLORTERM",
          "VTE_VERSION", "KONSOLE_VERSION", "LC_ALL", "LANGUAGE", "LOCPATH"})
      unsetenv(v);
    setenv("TERM", options_.Term.c_str(), 1);
    setenv("LANG", options_.Locale.c_str(), 1);
    setenv("LC_ALL", options_.Locale.c_str(), 1);
    if (!options_.LocalePath.empty()) setenv("LOCPATH", options_.LocalePath.c_str(), 1);
    if (!options_.WorkingDirectory.empty() && chdir(options_.WorkingDirectory.c_str()) != 0)
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  vt_ = vterm_new(options_.Rows, options_.Cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &TTerminalCallbacks::Output, this);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &TTerminalCallbacks::TermProp;
    c.bell = &TTerminalCallbacks::Bell;
    return c;
  }();
  vterm_screen_set_callbacks(screen, &callbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
}

TTerminal::~TTerminal() {
  if (pid_ > 0 && !exitCode_) {
    Reap(false);
    if (!exitCode_) {
      kill(pid_, SIGTERM);
      const auto end = Clock::now() + 2s;
      while (!exitCode_ && Clock::now() < end) {
        ReadOnce(20);
        Reap(false);
      }
      if (!exitCode_) {
        kill(pid_, SIGKILL);
        Reap(true);
      }
    }
  }
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  if (vt_) vterm_free(vt_);
}

bool TTerminal::ReadOnce(int timeoutMs) {
  if (master_ < 0) {
    // Hung up: nothing can come, but the waits still take their time.
    if (timeoutMs > 0) std::this_thread::sleep_for(TDuration(timeoutMs));
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[8192];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) {
    // The program closed the terminal (it ended): nothing more will come.
    if (n < 0 && errno == EINTR) return false;
    Reap(false);
    return false;
  }
  if (!options_.Answerback.empty() && std::memchr(buf, 0x05, static_cast<size_t>(n)))
    TTerminalCallbacks::Output(options_.Answerback.data(), options_.Answerback.size(), this);
  NoteMouseModes(std::string_view(buf, static_cast<size_t>(n)));
  const std::string bytes = ExpandRepeats(std::string_view(buf, static_cast<size_t>(n)));
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
  ++changes_;
  if (options_.OnOutput) options_.OnOutput(std::string_view(buf, static_cast<size_t>(n)));
  return true;
}

void TTerminal::Reap(bool block) {
  if (pid_ <= 0 || exitCode_) return;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r == pid_) {
    if (WIFEXITED(status))
      exitCode_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      exitCode_ = 128 + WTERMSIG(status);
  }
}

void TTerminal::Pump(TDuration duration) {
  const auto end = Clock::now() + duration;
  for (;;) {
    const auto left = std::chrono::duration_cast<TDuration>(end - Clock::now()).count();
    if (left <= 0) break;
    if (!ReadOnce(static_cast<int>(std::min<long long>(left, 50)))) {
      Reap(false);
      if (exitCode_) {
        // Take what is left in the terminal, then stop waiting.
        while (ReadOnce(0)) {
        }
        break;
      }
    }
  }
}

std::optional<bool> TTerminal::WaitingForKey() {
  if (pid_ <= 0 || exitCode_ || master_ < 0) return std::nullopt;
  const std::string proc = "/proc/" + std::to_string(pid_);
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink(proc + "/exe", ec);
  if (ec || exe.filename() != "veldor") return std::nullopt;
  // First the input, then the program's state: once a key is read, a later sleep in the key
  // wait is one that came after the key was handled. Polling the program's side of the
  // terminal also hands on keys the kernel still holds on their way to it.
  const char* name = ptsname(master_);
  if (name == nullptr) return std::nullopt;
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) return std::nullopt;
  pollfd p{slave, POLLIN, 0};
  const int unread = poll(&p, 1, 0);
  ::close(slave);
  if (unread < 0) return std::nullopt;
  if (unread > 0) return false;
  // veldor's key wait is a ppoll without a time limit and with a signal mask (the held
  // signals let through); the toolkit's wait for the rest of an escape sequence has a time
  // limit and no mask, whether the C library makes it a poll or a ppoll.
  std::ifstream syscall(proc + "/syscall");
  std::string number, fds, count, limit, mask;
  if (!(syscall >> number)) return std::nullopt;
  if (number != std::to_string(SYS_ppoll)) return false;
  if (!(syscall >> fds >> count >> limit >> mask)) return std::nullopt;
  return limit == "0x0" && mask != "0x0";
}

bool TTerminal::WaitUntilWaitingForKey(TDuration timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // Reading the output may answer a query of the program, which wakes it again.
    while (ReadOnce(0)) {
    }
    const std::optional<bool> waiting = WaitingForKey();
    if (!waiting) return false;
    // Asleep with nothing to read: it wrote all it draws before it went to sleep.
    if (*waiting && !ReadOnce(0)) return true;
    if (Clock::now() >= end) return false;
    if (!ReadOnce(5)) Reap(false);
  }
}

void TTerminal::Settle(TDuration quiet, TDuration timeout) {
  if (WaitingForKey().has_value()) {
    WaitUntilWaitingForKey(timeout);
    return;
  }
  const auto end = Clock::now() + timeout;
  auto lastChange = Clock::now();
  uint64_t seen = changes_;
  while (Clock::now() < end) {
    Pump(20ms);
    if (changes_ != seen) {
      seen = changes_;
      lastChange = Clock::now();
    } else if (Clock::now() - lastChange >= quiet) {
      return;
    }
    if (exitCode_) return;
  }
}

bool TTerminal::Drawing() {
  const std::optional<bool> waiting = WaitingForKey();
  if (!waiting || *waiting) return false;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  // Running or ready to run, or held back by a stop signal: a busy machine's ways of
  // keeping it from finishing a screen. Asleep anywhere else (a lock, a traced stop), it
  // draws nothing more for now.
  const char state = line[close + 2];
  return state == 'R' || state == 'T';
}

bool TTerminal::WaitReading(const std::function<bool()>& condition, TDuration timeout,
                            TDuration step) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (condition()) {
      if (step == TDuration::zero() || !Drawing()) return true;
      // The text is there, but veldor is still drawing the screen (ncurses writes a large
      // one in several pieces): look again once the rest is there.
      const auto until = std::min(end, Clock::now() + 5s);
      while (Drawing() && Clock::now() < until)
        if (!ReadOnce(5)) Reap(false);
      while (ReadOnce(0)) {
      }
      if (condition()) return true;
    }
    const auto left = std::chrono::duration_cast<TDuration>(end - Clock::now());
    if (left <= TDuration::zero()) return false;
    if (step > TDuration::zero())
      Pump(step);
    else if (!ReadOnce(static_cast<int>(std::min<long long>(left.count(), 50))))
      Reap(false);
    if (exitCode_ && !condition()) {
      // A program that ended draws nothing more.
      while (ReadOnce(0)) {
      }
      return condition();
    }
  }
}

bool TTerminal::WaitUntil(const std::function<bool()>& condition, TDuration timeout) {
  return WaitReading(condition, timeout, 20ms);
}

bool TTerminal::WaitUntilEachChunk(const std::function<bool()>& condition, TDuration timeout) {
  return WaitReading(condition, timeout, TDuration::zero());
}

bool TTerminal::WaitForText(std::string_view text, TDuration timeout) {
  return WaitUntil([&] { return Contains(text); }, timeout);
}

bool TTerminal::WaitForTextGone(std::string_view text, TDuration timeout) {
  return WaitUntil([&] { return !Contains(text); }, timeout);
}

bool TTerminal::WaitForRowText(int row, std::string_view text, TDuration timeout) {
  return WaitUntil([&] { return Row(row).find(text) != std::string::npos; }, timeout);
}

void TTerminal::Press(TKey key) {
  if (key == TKey::Space)
    vterm_keyboard_unichar(vt_, ' ', VTERM_MOD_NONE);
  else
    vterm_keyboard_key(vt_, KeyCode(key), key == TKey::BackTab ? VTERM_MOD_SHIFT : VTERM_MOD_NONE);
  if (key == TKey::Esc && WaitingForKey().has_value()) {
    // However busy the machine, the next key comes after the program took the Esc alone.
    WaitUntilWaitingForKey(kDefaultTimeout);
    Pump(options_.KeyGap);
    return;
  }
  Pump(key == TKey::Esc ? options_.EscGap : options_.KeyGap);
}

void TTerminal::SendBytes(std::string_view bytes) {
  TTerminalCallbacks::Output(bytes.data(), bytes.size(), this);
  Pump(options_.KeyGap);
}

void TTerminal::PressShift(TKey key) {
  vterm_keyboard_key(vt_, KeyCode(key), VTERM_MOD_SHIFT);
  Pump(options_.KeyGap);
}

void TTerminal::PressCtrl(char letter) {
  vterm_keyboard_unichar(vt_, static_cast<uint32_t>(letter), VTERM_MOD_CTRL);
  Pump(options_.KeyGap);
}

void TTerminal::PressAlt(char c) {
  vterm_keyboard_unichar(vt_, static_cast<uint32_t>(static_cast<unsigned char>(c)), VTERM_MOD_ALT);
  Pump(options_.KeyGap);
}

void TTerminal::Type(std::string_view text) {
  for (const std::string& ch : Characters(text)) {
    vterm_keyboard_unichar(vt_, FirstCodePoint(ch), VTERM_MOD_NONE);
    Pump(options_.KeyGap);
  }
}

void TTerminal::Resize(int rows, int cols) {
  options_.Rows = rows;
  options_.Cols = cols;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ioctl(master_, TIOCSWINSZ, &ws);
}

void TTerminal::Click(int row, int col) {
  vterm_mouse_move(vt_, row, col, VTERM_MOD_NONE);
  vterm_mouse_button(vt_, 1, true, VTERM_MOD_NONE);
  Pump(30ms);
  vterm_mouse_button(vt_, 1, false, VTERM_MOD_NONE);
  Pump(options_.KeyGap);
}

TCell TTerminal::Cell(int row, int col) const {
  TCell cell;
  VTermScreenCell c{};
  if (row < 0 || row >= options_.Rows || col < 0 || col >= options_.Cols ||
      !vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row, col}, &c)) {
    cell.Text = " ";
    return cell;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) cell.Text += ToUtf8(c.chars[i]);
  if (cell.Text.empty()) cell.Text = " ";
  cell.Foreground = ColourCode(c.fg);
  cell.Background = ColourCode(c.bg);
  cell.Bold = c.attrs.bold;
  cell.Reverse = c.attrs.reverse;
  return cell;
}

std::string TTerminal::Row(int row) const {
  return Text(row, 0, options_.Cols);
}

std::string TTerminal::Text(int row, int col, int count) const {
  std::string text;
  for (int c = col; c < col + count && c < options_.Cols; ++c) text += Cell(row, c).Text;
  return text;
}

std::vector<std::string> TTerminal::Screen() const {
  std::vector<std::string> rows;
  for (int r = 0; r < options_.Rows; ++r) rows.push_back(Row(r));
  return rows;
}

std::string TTerminal::ScreenText() const {
  std::string text;
  for (int r = 0; r < options_.Rows; ++r) {
    if (r) text += '\n';
    text += Row(r);
  }
  return text;
}

std::optional<TTerminal::TPosition> TTerminal::Find(std::string_view text) const {
  const std::vector<std::string> wanted = Characters(text);
  if (wanted.empty()) return TPosition{0, 0};
  for (int r = 0; r < options_.Rows; ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < options_.Cols; ++c) cells.push_back(Cell(r, c).Text);
    for (size_t c = 0; c + wanted.size() <= cells.size(); ++c) {
      bool match = true;
      for (size_t k = 0; k < wanted.size() && match; ++k) match = cells[c + k] == wanted[k];
      if (match) return TPosition{r, static_cast<int>(c)};
    }
  }
  return std::nullopt;
}

std::string TTerminal::Dump() const {
  std::ostringstream out;
  out << "\n";
  for (int r = 0; r < options_.Rows; ++r) {
    out << (r < 10 ? " " : "") << r << "|" << Row(r) << "|\n";
  }
  return out.str();
}

std::string TTerminal::ExpandRepeats(std::string_view bytes) {
  // libvterm 0.1.4 repeats one time too many on CSI n b (REP), which ncurses sends for runs of
  // a one-byte character; a terminal does it exactly n times, so the harness expands it.
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 2 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
      const unsigned char last = out.empty() ? 0 : static_cast<unsigned char>(out.back());
      if (end < bytes.size() && bytes[end] == 'b' && end > i + 2 && last >= 0x20 && last < 0x7F) {
        out.append(std::stoul(std::string(bytes.substr(i + 2, end - i - 2))),
                   static_cast<char>(last));
        i = end;
        continue;
      }
    }
    out += bytes[i];
  }
  return out;
}

void TTerminal::NoteMouseModes(std::string_view bytes) {
  // DEC private modes 1000, 1002 and 1003 switch mouse reporting on (h) and off (l); libvterm
  // does not tell its screen about them. A sequence split across two reads is not seen, which
  // the programs under test never do.
  pending_ += bytes;
  for (size_t at = pending_.find("\x1b[?"); at != std::string::npos;
       at = pending_.find("\x1b[?", at + 1)) {
    size_t end = at + 3;
    while (end < pending_.size() &&
           (std::isdigit(static_cast<unsigned char>(pending_[end])) || pending_[end] == ';'))
      ++end;
    if (end >= pending_.size()) break;
    const char final = pending_[end];
    if (final != 'h' && final != 'l') continue;
    std::stringstream params(pending_.substr(at + 3, end - at - 3));
    for (std::string p; std::getline(params, p, ';');)
      if (p == "1000" || p == "1002" || p == "1003") mouseReporting_ = final == 'h';
  }
  // Keep only a possible start of a sequence for the next read.
  const size_t last = pending_.rfind('\x1b');
  pending_ = last == std::string::npos ? std::string() : pending_.substr(last);
}

void TTerminal::Signal(int sig) {
  if (pid_ > 0 && !exitCode_) kill(pid_, sig);
}

void TTerminal::HangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

bool TTerminal::LineMode() const {
  // The program's side of the pseudo-terminal holds the modes it set.
  const char* name = ptsname(master_);
  if (name == nullptr) return false;
  const int slave = ::open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  termios modes{};
  const bool ok = tcgetattr(slave, &modes) == 0;
  ::close(slave);
  return ok && (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

bool TTerminal::Running() {
  Reap(false);
  return !exitCode_;
}

std::optional<int> TTerminal::WaitForExit(TDuration timeout) {
  const auto end = Clock::now() + timeout;
  while (!exitCode_ && Clock::now() < end) {
    Pump(20ms);
    Reap(false);
  }
  return exitCode_;
}

// ---- Files

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace veldor::e2e

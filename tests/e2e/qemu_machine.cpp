/*
 * Drives a PC in QEMU as a child process and runs helper programs for the tests. The constructor
 * forks QEMU, and Connect must succeed before any call that reads the screen or sends a key,
 * because those all go through the monitor socket in fd_. Each command is sent as one line and
 * then everything up to the next prompt is read, so commands and replies stay in step. Screen
 * contents come from memory dumps that QEMU writes to files in the work directory. Quit ends QEMU
 * in an orderly way, and the destructor kills whatever is still running.
 */
#include "tests/e2e/qemu_machine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace veldor::e2e {

namespace {

constexpr uint32_t kTextScreen = 0xB8000;
constexpr std::chrono::milliseconds kPollInterval{50};
// Limits each single wait for data, not a whole reply: every piece that arrives starts the 10
// seconds again.
constexpr int kMonitorTimeoutMs = 10'000;

// A file that cannot be opened gives an empty string, not an error; ReadMemory notices this by the
// size.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// argv for execv; the strings must outlive the call.
std::vector<char*> ArgPointers(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the list by this null pointer.
  args.push_back(nullptr);
  return args;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  // fdisk and mkfs.fat live in the sbin directories, which a user's PATH often lacks.
  std::string dirs = "/usr/local/sbin:/usr/sbin:/sbin";
  // PATH comes first, so its programs win over the sbin ones: PATH=/usr/bin searches /usr/bin,
  // /usr/local/sbin, /usr/sbin, /sbin.
  if (const char* path = std::getenv("PATH")) dirs = std::string(path) + ":" + dirs;
  std::stringstream list(dirs);
  std::string dir;
  while (std::getline(list, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// argv[0] must be a path, such as FindProgram returns, since execv does not search PATH.
TProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    // Both streams share one pipe, so Output holds errors and normal output together.
    dup2(out_pipe[1], STDERR_FILENO);
    close(in_pipe[0]);
    // If the child kept this write end, its own stdin would never reach end of file.
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    std::vector<char*> args = ArgPointers(argv);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process; the caller sees exit code 127.
    _exit(127);
  }
  close(in_pipe[0]);
  // The read loop below ends only when no process holds this write end, so the parent must give up
  // its copy.
  close(out_pipe[1]);
  // The inputs here are a few hundred bytes, well below a pipe's buffer.
  if (!input.empty() && write(in_pipe[1], input.data(), input.size()) < 0) {
    throw std::runtime_error("write to " + argv[0] + " failed");
  }
  close(in_pipe[1]);
  TProgramResult result;
  char buffer[4096];
  ssize_t n;
  // Output is drained before waitpid, because a child blocked on a full pipe would never exit.
  while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
    result.Output.append(buffer, size_t(n));
  }
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // exit(2) gives 2; a child ended by a signal gives -1.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Returns right after the fork. A QEMU that fails to start shows up in Connect, not here.
QemuMachine::QemuMachine(const std::string& qemu, const std::string& image, TQemuGeometry geometry,
                         const TTestDir& work, const std::string& format)
    : work_(work), socket_path_(work.File("monitor.sock")), log_path_(work.File("qemu.log")) {
  std::vector<std::string> argv = {
      qemu,
      "-display",
      "none",
      "-m",
      "16",
      "-net",
      "none",
      "-serial",
      "none",
      "-parallel",
      "none",
      "-boot",
      "order=c",
      "-no-reboot",
      "-monitor",
      "unix:" + socket_path_ + ",server=on,wait=off",
      "-drive",
      "file=" + image + ",format=" + format + ",if=none,id=d0",
      "-device",
      geometry.BiosOnly ? "ide-hd,drive=d0,lcyls=" + std::to_string(geometry.Cylinders) +
                              ",lheads=" + std::to_string(geometry.Heads) +
                              ",lsecs=" + std::to_string(geometry.Sectors)
                        : "ide-hd,drive=d0,cyls=" + std::to_string(geometry.Cylinders) +
                              ",heads=" + std::to_string(geometry.Heads) +
                              ",secs=" + std::to_string(geometry.Sectors) + ",bios-chs-trans=none",
  };
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    if (null >= 0) dup2(null, STDIN_FILENO);
    std::vector<char*> args = ArgPointers(argv);
    execv(args[0], args.data());
    _exit(127);
  }
}

QemuMachine::~QemuMachine() {
  if (fd_ >= 0) close(fd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool QemuMachine::Connect(std::chrono::milliseconds timeout, std::string& error) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed, so copying at most size - 1 bytes leaves a terminating null.
  std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // WNOHANG returns 0 while QEMU runs. Once it is reaped, pid_ becomes -1 so that the destructor
    // cannot signal a process that reuses the number.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error = "QEMU exited at start: " + Log();
      return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      fd_ = fd;
      // Consumes the greeting and first prompt; left unread, that prompt would end the first
      // Command's reply too early.
      ReadUntilPrompt();
      return true;
    }
    if (fd >= 0) close(fd);
    std::this_thread::sleep_for(kPollInterval);
  }
  error = "no QEMU monitor within the time: " + Log();
  return false;
}

std::string QemuMachine::ReadUntilPrompt() {
  std::string text;
  const std::string prompt = "(qemu) ";
  // The prompt may arrive split, say "(qe" then "mu) ", so the end of all text so far is compared.
  // The length test keeps the unsigned subtraction from wrapping.
  while (text.size() < prompt.size() ||
         text.compare(text.size() - prompt.size(), prompt.size(), prompt) != 0) {
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, kMonitorTimeoutMs);
    if (ready <= 0) throw std::runtime_error("QEMU monitor does not answer: " + text);
    char buffer[4096];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("QEMU monitor closed: " + text);
    text.append(buffer, size_t(n));
  }
  return text;
}

std::string QemuMachine::Command(const std::string& line) {
  std::string full = line + "\n";
  // MSG_NOSIGNAL: a monitor that went away is an error to report, not a signal that ends the
  // test program.
  if (send(fd_, full.data(), full.size(), MSG_NOSIGNAL) != ssize_t(full.size())) {
    throw std::runtime_error("write to the QEMU monitor failed");
  }
  return ReadUntilPrompt();
}

std::vector<uint8_t> QemuMachine::ReadMemory(uint32_t address, uint32_t size) {
  // Each dump goes to a new file, so that a stale one can never be read.
  std::string path = work_.File("memory" + std::to_string(dumps_++) + ".bin");
  Command("pmemsave " + std::to_string(address) + " " + std::to_string(size) + " \"" + path + "\"");
  std::string bytes = ReadWholeFile(path);
  std::filesystem::remove(path);
  // Also catches a dump that was never created, which reads as empty when size is above zero.
  if (bytes.size() != size) throw std::runtime_error("pmemsave wrote a short dump");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> QemuMachine::Screen() {
  // 25 * 80 cells of two bytes, 4000 in all.
  std::vector<uint8_t> cells = ReadMemory(kTextScreen, kRows * kColumns * 2);
  std::vector<std::string> rows(kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // The character is the first byte of a cell, its colour the second. Row 1, column 2 is at
      // (80 + 2) * 2 = 164.
      rows[size_t(row)] += static_cast<char>(cells[size_t((row * kColumns + column) * 2)]);
    }
  }
  return rows;
}

std::string QemuMachine::ScreenText() {
  std::string text;
  for (const std::string& row : Screen()) text += row + "\n";
  return text;
}

void QemuMachine::SendKey(const std::string& key) {
  Command("sendkey " + key);
}

bool QemuMachine::WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& done,
                                std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Tested before the deadline, so even a zero timeout checks the screen once.
    if (done(Screen())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

void QemuMachine::Quit() {
  if (fd_ >= 0) {
    std::string line = "quit\n";
    if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
      // QEMU closes the monitor when it exits; closing our end first could drop the command.
      char buffer[256];
      pollfd p{fd_, POLLIN, 0};
      // Discards remaining output until the socket closes or stays silent for the poll limit.
      while (poll(&p, 1, kMonitorTimeoutMs) > 0 && read(fd_, buffer, sizeof buffer) > 0) {
      }
    }
    close(fd_);
    fd_ = -1;
  }
  if (pid_ > 0) {
    // If QEMU outlasts this wait, pid_ stays set and the destructor kills it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  }
}

std::string QemuMachine::Log() const {
  return ReadWholeFile(log_path_);
}

}  // namespace veldor::e2e

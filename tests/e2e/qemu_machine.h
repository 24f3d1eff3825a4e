// A PC in QEMU (qemu-system-i386 with its SeaBIOS) booting one disk image with an explicit
// geometry, without a window. The test talks to it through the human monitor on a Unix socket:
// it reads memory (the colour text screen at B8000h) and sends keys.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_dir.h"

namespace veldor::e2e {

using testing::TTestDir;

// The full path of a program found in PATH or the sbin directories, if any.
std::optional<std::string> FindProgram(const std::string& name);

// Runs a program with arguments and waits for it; returns its exit status and what it printed.
struct TProgramResult {
  int ExitCode = -1;
  std::string Output;
};
TProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {});

struct TQemuGeometry {
  int Cylinders = 0;
  int Heads = 0;
  int Sectors = 0;
  // The geometry the BIOS reports (ide-hd's lcyls, lheads, lsecs) instead of the drive's own
  // without translation: what a disk of more than 8 GB needs for 255 heads.
  bool BiosOnly = false;
};

class QemuMachine {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Starts QEMU on the image; `work` holds the monitor socket and the log. `format` is QEMU's
  // name for the image's format (raw, vpc).
  QemuMachine(const std::string& qemu, const std::string& image, TQemuGeometry geometry,
              const TTestDir& work, const std::string& format = "raw");
  ~QemuMachine();
  QemuMachine(const QemuMachine&) = delete;
  QemuMachine& operator=(const QemuMachine&) = delete;

  // Connects to the monitor; false with a reason when QEMU did not come up.
  bool Connect(std::chrono::milliseconds timeout, std::string& error);

  std::vector<uint8_t> ReadMemory(uint32_t address, uint32_t size);
  // The characters of the 80x25 text screen, one string of 80 code page 437 bytes per row.
  std::vector<std::string> Screen();
  std::string ScreenText();  // all rows, each ended by a newline
  // QEMU key names: "down", "ret", "a".
  void SendKey(const std::string& key);

  // Polls the screen until `done` holds for it; false when the time runs out.
  bool WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& done,
                     std::chrono::milliseconds timeout);

  // Stops the machine; QEMU writes all it has of the image before it exits.
  void Quit();
  std::string Log() const;

 private:
  std::string Command(const std::string& line);
  std::string ReadUntilPrompt();

  const TTestDir& work_;
  std::string socket_path_;
  std::string log_path_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int dumps_ = 0;
};

}  // namespace veldor::e2e

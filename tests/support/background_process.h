// A program started in the background for a test (flock(1), QEMU, a second veldor), ended with
// the test, and waits on what /proc/locks shows about a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace veldor::testing {

class TBackground {
 public:
  // In a process group of its own, so that its children (flock's command) end with it. Its
  // standard error goes to errPath when given, else to /dev/null like its other streams.
  explicit TBackground(const std::vector<std::string>& argv, const std::string& errPath = "");
  ~TBackground();
  TBackground(const TBackground&) = delete;
  TBackground& operator=(const TBackground&) = delete;

  pid_t Pid() const { return pid_; }  // 0 when it could not be started
  // Ends the program and its group; its exit status, or -1 when it was killed.
  int Stop();
  // True when it has ended on its own within the time.
  bool EndsWithin(std::chrono::milliseconds limit);

 private:
  bool Reap(bool wait);

  pid_t pid_ = 0;
  bool exited_ = false;
  int status_ = -1;
};

// Waits up to five seconds until /proc/locks shows a lock of the kind ("FLOCK", "OFDLCK") on
// the file whose line ends with `range` (QEMU settles on its final locks only after probing).
bool WaitForLock(const std::string& path, const std::string& kind, const std::string& range = "");
// Waits up to five seconds until no lock of the kind is left on the file (a killed process's
// children end a moment later).
bool WaitForNoLock(const std::string& path, const std::string& kind);

}  // namespace veldor::testing

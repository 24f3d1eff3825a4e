// Runs a program without a terminal (standard input from /dev/null) and collects what it
// printed on standard output and standard error, and how it ended.
#pragma once

#include <string>
#include <vector>

namespace veldor::e2e {

struct TCapturedRun {
  int ExitCode = -1;  // -1 when the program did not end by exit (a signal)
  std::string Out;
  std::string Err;
};

// argv[0] is the program, found on PATH when it has no slash. env holds NAME=VALUE settings
// added to the test's own environment.
TCapturedRun RunCaptured(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {});

}  // namespace veldor::e2e

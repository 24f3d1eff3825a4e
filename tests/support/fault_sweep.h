// Runs a disk-writing operation once per transfer it makes, with that transfer failing, and
// checks what a user must be able to rely on: no success is reported, a message says what
// failed, and every sector holds its old bytes or the new ones, exactly as far as the writes
// went. A transfer that succeeds on its third attempt must change nothing in the outcome.
#pragma once

#include <functional>
#include <string>

#include "tests/support/fault_disk.h"

namespace veldor::testing {

struct TSweepOutcome {
  bool ReportedSuccess = false;
  std::string Message;  // everything the operation told the user
};

struct TSweepScenario {
  // A fresh disk with the operation's starting state; files and the like are made afresh by
  // Run, which is called once per disk.
  std::function<TFaultDisk()> MakeDisk;
  std::function<TSweepOutcome(TFaultDisk&)> Run;
  // True when the message names the failed transfer.
  std::function<bool(const std::string& message, const TFaultDisk::TTransfer& failed)> Names;
};

// Runs the scenario cleanly, then once per transfer failing (all five attempts) and once per
// transfer recovering on its third attempt; reports every violation as a test failure. Returns
// the number of transfers of the clean run.
int SweepTransferFaults(const TSweepScenario& scenario);

}  // namespace veldor::testing

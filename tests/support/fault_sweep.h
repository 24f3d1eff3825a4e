// Runs a disk-writing operation once per transfer it makes, with that transfer failing, and
// checks what a user must be able to rely on: no success is reported, a message says what
// failed, and every sector holds its old bytes or the new ones, exactly as far as the writes
// went (an operation may put old bytes back after a failure). A transfer that succeeds on its
// third attempt must change nothing in the outcome.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>

#include "tests/support/fault_disk.h"

namespace veldor::testing {

struct TSweepOutcome {
  bool ReportedSuccess = false;
  std::string Message;  // everything the operation told the user
};

struct TSweepScenario {
  // A fresh disk with the operation's starting state.
  std::function<TFaultDisk()> MakeDisk;
  // Everything before the operation (reading track 0 at start-up, files, the user's edits),
  // on a disk that does not fail yet; returns the operation itself, run once the chosen
  // transfer is set to fail. Transfers are counted from the start of the operation.
  std::function<std::function<TSweepOutcome()>(TFaultDisk&)> Prepare;
  // Sectors the operation writes more than once on purpose (a record written first and
  // cleared at the end), and the bytes they may hold in between besides old and new.
  std::set<uint64_t> Rewritten;
  std::function<bool(uint64_t sector, std::span<const uint8_t> bytes)> Intermediate;
  // True when the message names the failed transfer.
  std::function<bool(const std::string& message, const TFaultDisk::TTransfer& failed)> Names;
};

// Runs the scenario cleanly, then once per transfer failing (all five attempts) and once per
// transfer recovering on its third attempt; reports every violation as a test failure. Returns
// the number of transfers of the clean run.
int SweepTransferFaults(const TSweepScenario& scenario);

}  // namespace veldor::testing

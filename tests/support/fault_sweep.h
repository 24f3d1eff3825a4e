// Runs a disk-writing operation once per transfer it makes, with that transfer failing, and
// checks what a user must be able to rely on: no success is reported, a message says what
// failed, and every sector holds its old bytes or the new ones, exactly as far as the writes
// went (an operation may put old bytes back after a failure). A transfer that succeeds on its
// third attempt must change nothing in the outcome.
//
// Before each write of track 0 the writer reads track 0 again to check it; such a read is a
// transfer of its own, swept like the rest. Its failure stops the write it checks, and the
// message tells it as that write's failure.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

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
  // True when the message names the failed transfer (for the check before a write: that write).
  std::function<bool(const std::string& message, const TFaultDisk::TTransfer& failed)> Names;
};

// Runs the scenario cleanly, then once per transfer failing (all five attempts) and once per
// transfer recovering on its third attempt; reports every violation as a test failure. Returns
// the transfers of the clean run, each of which the sweep made fail.
std::vector<TFaultDisk::TTransfer> SweepTransferFaults(const TSweepScenario& scenario);

// The sector bytes of the writes among the transfers, in their order.
std::vector<int> WrittenSectors(const std::vector<TFaultDisk::TTransfer>& transfers);
// True when the transfer just before each write is the read that checks track 0 for it: one
// read from sector 1 of track 0 on.
bool EachWriteIsChecked(const std::vector<TFaultDisk::TTransfer>& transfers);

}  // namespace veldor::testing

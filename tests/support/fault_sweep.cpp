#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace veldor::testing {
namespace {

const char* OpName(TFaultDisk::TOp op) {
  return op == TFaultDisk::TOp::Read ? "read" : "write";
}

// Prepares on a healthy disk, then arms the failure and runs the operation.
TSweepOutcome Run(const TSweepScenario& s, TFaultDisk& disk,
                  const std::function<void(TFaultDisk&)>& arm) {
  const auto operation = s.Prepare(disk);
  disk.SetFailRule(nullptr);
  disk.ClearAttempts();
  arm(disk);
  return operation();
}

bool IsCheck(const TFaultDisk::TTransfer& t) {
  return t.Op == TFaultDisk::TOp::Read && t.Head == 0 && t.CylinderByte == 0 && t.SectorByte == 1;
}

// What the message must name when transfer i fails: the transfer itself, or for the read that
// checks track 0 before a write, that write.
const TFaultDisk::TTransfer& Told(const std::vector<TFaultDisk::TTransfer>& transfers, size_t i) {
  const bool check = IsCheck(transfers[i]) && i + 1 < transfers.size() &&
                     transfers[i + 1].Op == TFaultDisk::TOp::Write;
  return check ? transfers[i + 1] : transfers[i];
}

}  // namespace

std::vector<int> WrittenSectors(const std::vector<TFaultDisk::TTransfer>& transfers) {
  std::vector<int> sectors;
  for (const auto& t : transfers)
    if (t.Op == TFaultDisk::TOp::Write) sectors.push_back(t.SectorByte);
  return sectors;
}

bool EachWriteIsChecked(const std::vector<TFaultDisk::TTransfer>& transfers) {
  for (size_t i = 0; i < transfers.size(); ++i)
    if (transfers[i].Op == TFaultDisk::TOp::Write && (i == 0 || !IsCheck(transfers[i - 1])))
      return false;
  return true;
}

std::vector<TFaultDisk::TTransfer> SweepTransferFaults(const TSweepScenario& s) {
  TFaultDisk clean = s.MakeDisk();
  const std::vector<uint8_t> before = clean.Data();
  const TSweepOutcome ok = Run(s, clean, [](TFaultDisk&) {});
  EXPECT_TRUE(ok.ReportedSuccess) << "the run without failures: " << ok.Message;
  const std::vector<uint8_t> after = clean.Data();
  const auto transfers = clean.Transfers();
  std::set<uint64_t> written;
  for (const auto& t : transfers) {
    EXPECT_EQ(t.Attempts, 1) << "a clean run needs one attempt per transfer";
    if (t.Op != TFaultDisk::TOp::Write) continue;
    for (uint64_t n = t.FirstAbsolute; n < t.FirstAbsolute + t.Count; ++n)
      EXPECT_TRUE(written.insert(n).second || s.Rewritten.count(n) != 0)
          << "sector " << n << " is written twice";
  }

  for (size_t i = 0; i < transfers.size(); ++i) {
    const auto& failed = transfers[i];
    SCOPED_TRACE(std::string("transfer ") + std::to_string(i) + ": " + OpName(failed.Op) + " of " +
                 std::to_string(int{failed.Count}) + " sector(s) from sector byte " +
                 std::to_string(int{failed.SectorByte}));
    {
      TFaultDisk disk = s.MakeDisk();
      const TSweepOutcome out = Run(s, disk, [i](TFaultDisk& d) {
        d.FailTransfer(static_cast<int>(i), kTransferAttempts, kStatusControllerFailure);
      });
      EXPECT_FALSE(out.ReportedSuccess) << out.Message;
      EXPECT_TRUE(s.Names(out.Message, Told(transfers, i))) << "the message: " << out.Message;
      // Sectors that no write before the failed transfer reached hold their old bytes; the
      // ones such writes reached hold the new bytes, or the old ones again where the operation
      // put them back after the failure.
      std::vector<bool> reached(before.size() / kSectorSize, false);
      for (size_t j = 0; j < i; ++j) {
        const auto& t = transfers[j];
        if (t.Op != TFaultDisk::TOp::Write) continue;
        for (uint64_t n = t.FirstAbsolute; n < t.FirstAbsolute + t.Count; ++n)
          reached[static_cast<size_t>(n)] = true;
      }
      for (size_t sector = 0; sector < reached.size(); ++sector) {
        const uint8_t* now = disk.Data().data() + sector * kSectorSize;
        const bool old = std::memcmp(now, before.data() + sector * kSectorSize, kSectorSize) == 0;
        const bool fresh = std::memcmp(now, after.data() + sector * kSectorSize, kSectorSize) == 0;
        const bool between = s.Intermediate && s.Intermediate(sector, {now, kSectorSize});
        if (reached[sector])
          EXPECT_TRUE(old || fresh || between)
              << "sector " << sector << " holds neither old nor new bytes";
        else
          EXPECT_TRUE(old) << "sector " << sector << " changed, but no write before the failure "
                           << "reached it";
      }
    }
    {
      TFaultDisk disk = s.MakeDisk();
      const TSweepOutcome out = Run(s, disk, [i](TFaultDisk& d) {
        d.FailTransfer(static_cast<int>(i), 2, kStatusControllerFailure);
      });
      EXPECT_TRUE(out.ReportedSuccess) << "third attempt succeeded, yet: " << out.Message;
      EXPECT_TRUE(disk.Data() == after) << "a transfer that recovers changes the outcome";
    }
  }
  return transfers;
}

}  // namespace veldor::testing

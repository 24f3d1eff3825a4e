#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace veldor::testing {
namespace {

const char* OpName(TFaultDisk::TOp op) {
  return op == TFaultDisk::TOp::Read ? "read" : "write";
}

}  // namespace

int SweepTransferFaults(const TSweepScenario& s) {
  TFaultDisk clean = s.MakeDisk();
  const std::vector<uint8_t> before = clean.Data();
  const TSweepOutcome ok = s.Run(clean);
  EXPECT_TRUE(ok.ReportedSuccess) << "the run without failures: " << ok.Message;
  const std::vector<uint8_t> after = clean.Data();
  const auto transfers = clean.Transfers();
  std::set<uint64_t> written;
  for (const auto& t : transfers) {
    EXPECT_EQ(t.Attempts, 1) << "a clean run needs one attempt per transfer";
    if (t.Op != TFaultDisk::TOp::Write) continue;
    for (uint64_t n = t.FirstAbsolute; n < t.FirstAbsolute + t.Count; ++n)
      EXPECT_TRUE(written.insert(n).second) << "sector " << n << " is written twice";
  }

  for (size_t i = 0; i < transfers.size(); ++i) {
    const auto& failed = transfers[i];
    SCOPED_TRACE(std::string("transfer ") + std::to_string(i) + ": " + OpName(failed.Op) + " of " +
                 std::to_string(int{failed.Count}) + " sector(s) from sector byte " +
                 std::to_string(int{failed.SectorByte}));
    {
      TFaultDisk disk = s.MakeDisk();
      disk.FailTransfer(static_cast<int>(i), kTransferAttempts, kStatusControllerFailure);
      const TSweepOutcome out = s.Run(disk);
      EXPECT_FALSE(out.ReportedSuccess) << out.Message;
      EXPECT_TRUE(s.Names(out.Message, failed)) << "the message: " << out.Message;
      // What the writes before the failed transfer wrote is new; everything else is old.
      std::vector<uint8_t> expected = before;
      for (size_t j = 0; j < i; ++j) {
        const auto& t = transfers[j];
        if (t.Op != TFaultDisk::TOp::Write) continue;
        const size_t at = static_cast<size_t>(t.FirstAbsolute) * kSectorSize;
        std::memcpy(expected.data() + at, after.data() + at, size_t{t.Count} * kSectorSize);
      }
      for (size_t sector = 0; sector < expected.size() / kSectorSize; ++sector) {
        const bool same = std::memcmp(expected.data() + sector * kSectorSize,
                                      disk.Data().data() + sector * kSectorSize, kSectorSize) == 0;
        EXPECT_TRUE(same) << "sector " << sector << " holds neither what it should";
      }
      const auto made = disk.Transfers();
      for (size_t j = i + 1; j < made.size(); ++j)
        EXPECT_NE(made[j].Op, TFaultDisk::TOp::Write) << "a write after the failed transfer";
    }
    {
      TFaultDisk disk = s.MakeDisk();
      disk.FailTransfer(static_cast<int>(i), 2, kStatusControllerFailure);
      const TSweepOutcome out = s.Run(disk);
      EXPECT_TRUE(out.ReportedSuccess) << "third attempt succeeded, yet: " << out.Message;
      EXPECT_TRUE(disk.Data() == after) << "a transfer that recovers changes the outcome";
    }
  }
  return static_cast<int>(transfers.size());
}

}  // namespace veldor::testing

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/support/fault_sweep.h"
#include "tests/update/update_fixtures.h"
#include "update/upgrade.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

TEST(UpdateFaults, EveryTransferOfTheUpgradeMayFail) {
  const testing::TOldTrackZero track = testing::OldReleaseWithThreeEntries();
  const std::vector<uint8_t> newProgram = testing::ProgramFileBytes(testing::TestTemplate());
  testing::TSweepScenario s;
  s.MakeDisk = [&] { return testing::DiskWith(track); };
  s.Prepare = [&](TFaultDisk& disk) {
    auto dir = std::make_shared<testing::TTestDir>();
    TUpdatePaths paths;
    paths.OldProgramFile = dir->File("VELDOR11.EXE");
    paths.NewProgramFile = dir->File("Update.160");
    paths.ProgramFile = dir->File("VELDOR.EXE");
    testing::WriteFileBytes(paths.OldProgramFile, testing::OldProgramFileBytes());
    testing::WriteFileBytes(paths.NewProgramFile, newProgram);
    return [&disk, dir, paths] {
      std::ostringstream out, err;
      const int code = RunUpdate(disk, SystemFiles(), paths, out, err);
      // A failed run leaves both program files as they were.
      if (code != kExitOk) {
        EXPECT_TRUE(testing::FileExists(paths.OldProgramFile));
        EXPECT_TRUE(testing::FileExists(paths.NewProgramFile));
      }
      return testing::TSweepOutcome{code == kExitOk, err.str()};
    };
  };
  s.Names = [](const std::string& message, const TFaultDisk::TTransfer& t) {
    const bool read = t.Op == TFaultDisk::TOp::Read;
    const std::string what = t.Count == 1
                                 ? "Sektor " + std::to_string(t.SectorByte) + " konnte nicht "
                                 : "Die Sektoren 2 bis ";
    return message.find(what) != std::string::npos &&
           message.find(read ? "gelesen" : "geschrieben") != std::string::npos &&
           message.find("Status 20h") != std::string::npos;
  };
  // Sector 1 is marked first and written once more, unchanged, after the boot manager.
  s.Rewritten = {0};
  // Sectors 1, 2 to 4 and 5 read, sector 1 marked, then sectors 5 to 2 and sector 1 again, each
  // write after the read that checks it.
  const auto run = testing::SweepTransferFaults(s);
  EXPECT_EQ(testing::WrittenSectors(run), (std::vector<int>{1, 5, 4, 3, 2, 1}));
  EXPECT_TRUE(testing::EachWriteIsChecked(run));
  EXPECT_GE(run.size(), 4u);
  EXPECT_EQ(run.size(), 3 + 2 * testing::WrittenSectors(run).size());
}

}  // namespace
}  // namespace veldor

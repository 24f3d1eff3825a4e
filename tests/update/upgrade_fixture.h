// The set-up the upgrade tests start from: a directory with an old program file "VELDOR11.EXE"
// and a new one "Update.160", a disk with the track 0 of an earlier release with three entries,
// and the upgrade run on them with its output kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "tests/update/update_fixtures.h"
#include "update/upgrade.h"

namespace veldor::testing {

class TUpgradeFixture : public ::testing::Test {
 protected:
  TUpgradeFixture()
      : track(OldReleaseWithThreeEntries()),
        disk(DiskWith(track)),
        oldProgram(OldProgramFileBytes()),
        tmpl(TestTemplate()),
        newProgram(ProgramFileBytes(tmpl)) {
    paths.OldProgramFile = dir.File("VELDOR11.EXE");
    paths.NewProgramFile = dir.File("Update.160");
    paths.ProgramFile = dir.File("VELDOR.EXE");
    WriteFileBytes(paths.OldProgramFile, oldProgram);
    WriteFileBytes(paths.NewProgramFile, newProgram);
    trackBefore = TrackZero(disk);
  }

  // The upgrade with the fixture's files, or with other ones; out and err hold only its output.
  int Run() { return Run(files); }
  int Run(TUpdateFiles& with) {
    out.str("");
    err.str("");
    return RunUpdate(disk, with, paths, out, err);
  }

  TTestDir dir;
  TOldTrackZero track;
  TFaultDisk disk;
  std::vector<uint8_t> oldProgram;
  TManagerImage tmpl;
  std::vector<uint8_t> newProgram;
  TUpdatePaths paths;
  std::vector<uint8_t> trackBefore;  // sectors 1 to 5 before the run
  TFaultFiles files;
  std::ostringstream out, err;
};

}  // namespace veldor::testing

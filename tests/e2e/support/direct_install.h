// The boot manager written straight through the track-0 code, as the programs write it, for the
// real-boot tests whose subject is the boot programs rather than the install dialog.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/disk_texts.h"
#include "disk/image_disk.h"
#include "tests/support/track_zero_write.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {

// Sector 1 from the template with boot-table slots 1 and 2 moved into the primary table and the
// boot table left empty, and a fresh boot manager with their two lines; both written to image
// and kept in masterBoot and manager.
inline void InstallTwoEntryMenu(const std::string& image, TGeometryCounts geometry,
                                TMasterBoot& masterBoot, TManagerImage& manager) {
  TDiskOpenError error;
  std::unique_ptr<ImageDisk> disk = ImageDisk::Open(image, geometry, error);
  ASSERT_TRUE(disk) << "problem " << static_cast<int>(error.Problem) << ", errno " << error.Errno;
  TMasterBoot current;
  TManagerImage oldManager;
  ReadTrackZero(*disk, current, oldManager);
  ASSERT_TRUE(current.HasSignature());
  ComposeMasterBoot(current, masterBoot);
  for (int k = 1; k <= 2; ++k) {
    masterBoot.SetPrimarySlot(k, current.BootSlot(k));
    masterBoot.SetBootSlot(k, TPartitionEntry{});
  }
  MarkUsedEntries(masterBoot);
  ComposeManagerImage(masterBoot, manager);
  ASSERT_EQ(CountPrimaryEntries(manager), 2);
  const TTrackZeroStatus status = testing::WriteTrackZero(*disk, masterBoot, manager);
  ASSERT_TRUE(status.Ok()) << TrackZeroStatusText(status);
}

// Sector 1 as the boot manager writes it back after it booted primary entry `entry` of
// masterBoot: that entry copied into boot-table slot 2, the last selection.
inline std::vector<uint8_t> AfterBooting(const TMasterBoot& masterBoot, int entry) {
  TMasterBoot booted = masterBoot;
  booted.SetBootSlot(2, masterBoot.PrimarySlot(entry));
  return {booted.Bytes.begin(), booted.Bytes.end()};
}

}  // namespace veldor::e2e

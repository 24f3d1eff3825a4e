// The one owner of the tables: the two track-0 images (sector 1 and sectors 2 to 5) and the
// model of the two tables made from them (app/table_model.h), both private. Every change goes
// through a table operation here, which changes the images with the track-0 operations and the
// model's rows alike, so that what Save writes and what the lists show never part. Everything
// else reads: the lists render their lines from the model at each redraw, Save takes its plan,
// the area map and the range checks take the slots they compare with.
#pragma once

#include <string>
#include <vector>

#include "app/table_model.h"
#include "disk/geometry.h"
#include "disk/sector_disk.h"
#include "trackzero/chs_check.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/track_zero.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {

class TTables {
 public:
  // Sectors 1 to 5 into the images; the model stays until TakeModel. A failed read leaves in
  // the images whatever the disk layer left there.
  TTrackZeroStatus Read(TTrackZeroWriter& trackZero);
  // The images as given, as a read would leave them; the model stays until TakeModel.
  void Load(const TMasterBoot& mb, const TManagerImage& mi);
  // The model anew from the images: primary rows only when the boot manager is installed.
  void TakeModel(bool installed);

  const TTableModel& Model() const { return model_; }
  int PrimaryCount() const { return model_.PrimaryCount(); }
  // The row of primary-table slot k (1..N).
  const TPrimaryRow& PrimaryRow(int k) const { return model_.PrimaryRow(k); }
  // Boot-table slot d (1..4).
  const TPartitionEntry& BootSlot(int d) const { return model_.BootSlot(d); }

  // Primary-table slot k (1..13) as Save writes it, also a used slot without a row of its own
  // (an image whose records and slots disagree).
  TPartitionEntry TableSlot(int k) const { return masterBoot_.PrimarySlot(k); }
  // The name in the record of entry k (1..12): for an entry nobody named, its type name.
  std::string RecordName(int k) const { return GetEntryName(manager_, k); }
  // The entry lines before the bottom frame of sectors 2 to 5.
  int MenuEntries() const { return CountPrimaryEntries(manager_); }
  bool ManagerInstalled() const { return IsInstalled(manager_); }
  int AutobootTime() const { return GetAutobootTime(manager_); }
  int DefaultEntry() const { return GetDefaultEntry(manager_); }
  bool Thruboot() const { return GetThruboot(manager_); }

  // The images themselves, for what looks at all their bytes: the write plans, the backup of
  // sector 1, the checks of track 0 as read.
  const TMasterBoot& MasterBoot() const { return masterBoot_; }
  const TManagerImage& Manager() const { return manager_; }
  // Both images as Save writes them.
  TTrackZeroPlan SavePlan() const { return BothImagesPlan(masterBoot_, manager_); }

  // Entry k (1..N) gets a new entry and name (code page 437, at most 40 bytes); its name record
  // keeps bytes 0 to 4 and 45 to 47.
  void EditPrimaryEntry(int k, const TPartitionEntry& e, const std::string& name);
  // Removes entry k (1..N); the entries and name records behind it move up.
  void RemovePrimaryRow(int k);
  // Adds an entry behind the last row (fewer than 12 rows): its record is named after its type,
  // and the row has no name until the user gives one.
  void AppendPrimaryRow(const TPartitionEntry& e);
  // Boot-table slot d (1..4) gets all 16 bytes of e.
  void SetBootSlot(int d, const TPartitionEntry& e);
  // The three option bytes: the 0-based default entry, thruboot, the autoboot time (1..99 s).
  void SetOptions(int defaultEntry, bool thruboot, int autobootSeconds);
  // Sets the drive bit of every used primary-table slot, as Save writes them.
  void MarkUsedEntries();
  // The CHS fields of the slots rewritten from their first sector and size; then the model
  // anew from the images of the installed boot manager.
  void RewriteChs(const TDriveGeometry& g, const std::vector<TSlotRef>& slots);
  // An entry behind the last entry line of the records; then the model anew from the images of
  // the installed boot manager.
  void TakeInPrimaryEntry(const TPartitionEntry& e);
  // Sectors 2 to 5 become the boot manager composed for `fresh` (the sector 1 Install writes)
  // from `asRead`, the sectors as read; sector 1 and the model stay.
  void ComposeBootManager(const TMasterBoot& fresh, const TManagerImage& asRead);

 private:
  TMasterBoot masterBoot_;
  TManagerImage manager_;
  TTableModel model_;
};

}  // namespace veldor

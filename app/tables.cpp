#include "app/tables.h"

#include <cassert>

namespace veldor {

TTrackZeroStatus TTables::Read(TTrackZeroWriter& trackZero) {
  return trackZero.Read(masterBoot_, manager_);
}

void TTables::Load(const TMasterBoot& mb, const TManagerImage& mi) {
  masterBoot_ = mb;
  manager_ = mi;
}

void TTables::TakeModel(bool installed) {
  model_ = ModelFromImages(masterBoot_, manager_, installed);
}

void TTables::EditPrimaryEntry(int k, const TPartitionEntry& e, const std::string& name) {
  assert(k >= 1 && k <= PrimaryCount());
  masterBoot_.SetPrimarySlot(k, e);
  SetEntryName(manager_, k, name);
  model_.Primary[static_cast<size_t>(k - 1)] = {e, name};
}

void TTables::RemovePrimaryRow(int k) {
  assert(k >= 1 && k <= PrimaryCount());
  RemovePrimaryEntry(masterBoot_, manager_, k);
  model_.Primary.erase(model_.Primary.begin() + (k - 1));
}

void TTables::AppendPrimaryRow(const TPartitionEntry& e) {
  // The rows say where the entries end; the records may disagree once a name begins with the
  // bottom frame's character.
  const int k = PrimaryCount() + 1;
  assert(k <= kPrimarySlots);
  AppendPrimaryEntryAt(masterBoot_, manager_, k, e);
  model_.Primary.push_back({masterBoot_.PrimarySlot(k), std::nullopt});
}

void TTables::SetBootSlot(int d, const TPartitionEntry& e) {
  masterBoot_.SetBootSlot(d, e);
  model_.Boot.at(static_cast<size_t>(d - 1)) = e;
}

void TTables::SetOptions(int defaultEntry, bool thruboot, int autobootSeconds) {
  SetDefaultEntry(manager_, defaultEntry);
  SetThruboot(manager_, thruboot);
  SetAutobootTime(manager_, autobootSeconds);
}

void TTables::MarkUsedEntries() {
  veldor::MarkUsedEntries(masterBoot_);
  for (int k = 1; k <= PrimaryCount(); ++k)
    model_.Primary[static_cast<size_t>(k - 1)].Entry.BootIndicator =
        masterBoot_.PrimarySlot(k).BootIndicator;
}

void TTables::RewriteChs(const TDriveGeometry& g, const std::vector<TSlotRef>& slots) {
  RewriteChsFromLinear(g, masterBoot_, slots);
  TakeModel(true);
}

void TTables::TakeInPrimaryEntry(const TPartitionEntry& e) {
  AppendPrimaryEntry(masterBoot_, manager_, e);
  TakeModel(true);
}

void TTables::ComposeBootManager(const TMasterBoot& fresh, const TManagerImage& asRead) {
  manager_ = asRead;
  ComposeManagerImage(fresh, manager_);
}

}  // namespace veldor

#include "trackzero/master_boot.h"

#include <cassert>

namespace veldor {
namespace {

size_t PrimaryOffset(int k) {
  assert(k >= 1 && k <= kPrimarySlots + 1);  // slot 13 exists, unused
  return mbr_offset::kPrimaryTable + kEntrySize * static_cast<size_t>(k - 1);
}

size_t BootOffset(int d) {
  assert(d >= 1 && d <= kBootSlots);
  return mbr_offset::kBootTable + kEntrySize * static_cast<size_t>(d - 1);
}

}  // namespace

std::span<uint8_t, kEntrySize> TMasterBoot::PrimarySlotBytes(int k) {
  return std::span<uint8_t, kEntrySize>(Bytes.data() + PrimaryOffset(k), kEntrySize);
}
std::span<const uint8_t, kEntrySize> TMasterBoot::PrimarySlotBytes(int k) const {
  return std::span<const uint8_t, kEntrySize>(Bytes.data() + PrimaryOffset(k), kEntrySize);
}
std::span<uint8_t, kEntrySize> TMasterBoot::BootSlotBytes(int d) {
  return std::span<uint8_t, kEntrySize>(Bytes.data() + BootOffset(d), kEntrySize);
}
std::span<const uint8_t, kEntrySize> TMasterBoot::BootSlotBytes(int d) const {
  return std::span<const uint8_t, kEntrySize>(Bytes.data() + BootOffset(d), kEntrySize);
}

TPartitionEntry TMasterBoot::PrimarySlot(int k) const {
  return TPartitionEntry::FromBytes(PrimarySlotBytes(k));
}
void TMasterBoot::SetPrimarySlot(int k, const TPartitionEntry& e) {
  e.StoreTo(PrimarySlotBytes(k));
}
TPartitionEntry TMasterBoot::BootSlot(int d) const {
  return TPartitionEntry::FromBytes(BootSlotBytes(d));
}
void TMasterBoot::SetBootSlot(int d, const TPartitionEntry& e) {
  e.StoreTo(BootSlotBytes(d));
}

}  // namespace veldor

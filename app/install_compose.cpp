#include "app/install_compose.h"

#include <algorithm>

#include "trackzero/track_zero.h"

namespace veldor {
namespace {

uint8_t SlotType(const TMasterBoot& mb, int d) {
  return mb.BootSlotBytes(d)[entry_offset::kSysType];
}

void ExchangeSlots(TMasterBoot& mb, int a, int b) {
  if (a == b) return;
  auto x = mb.BootSlotBytes(a);
  auto y = mb.BootSlotBytes(b);
  std::swap_ranges(x.begin(), x.end(), y.begin());
}

}  // namespace

bool ArrangeBootTable(TMasterBoot& fresh) {
  // An extended partition goes to slot 1; without one, slot 4 is brought forward.
  if (SlotType(fresh, 1) != kTypeExtended) {
    int j = 4;
    if (SlotType(fresh, 2) == kTypeExtended)
      j = 2;
    else if (SlotType(fresh, 3) == kTypeExtended)
      j = 3;
    ExchangeSlots(fresh, 1, j);
  }
  if (SlotType(fresh, 1) == kTypeUnused) ExchangeSlots(fresh, 1, SlotType(fresh, 3) ? 3 : 4);
  if (SlotType(fresh, 2) != kTypeUnused) ExchangeSlots(fresh, 2, 4);
  // The boot manager writes its last selection into slot 2 at every boot: a partition left
  // there would lose its entry at the first boot.
  if (SlotType(fresh, 2) != kTypeUnused) {
    if (SlotType(fresh, 3) != kTypeUnused) return false;
    ExchangeSlots(fresh, 2, 3);
  }
  return true;
}

bool ComposeInstallMasterBoot(const TMasterBoot& current, const std::vector<int>& chosen,
                              TMasterBoot& fresh) {
  ComposeMasterBoot(current, fresh);
  int entry = 0;
  for (const int d : chosen) {
    if (d < 1 || d > kBootSlots || entry == kPrimarySlots) continue;
    auto from = fresh.BootSlotBytes(d);
    auto to = fresh.PrimarySlotBytes(++entry);
    std::copy(from.begin(), from.end(), to.begin());
    std::fill(from.begin(), from.end(), uint8_t{0});
  }
  const bool slotTwoFree = ArrangeBootTable(fresh);
  MarkUsedEntries(fresh);
  return slotTwoFree;
}

}  // namespace veldor

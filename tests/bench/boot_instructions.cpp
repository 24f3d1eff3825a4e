// Counts the instructions the loader and the boot manager execute in the emulated PC: from the
// BIOS hand-over at 0000:7C00 until the menu is drawn and the countdown waits for the clock,
// and from Enter until the jump to the chosen partition's boot sector.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/boot/boot_disk.h"
#include "tests/boot/test_bios.h"

namespace {

using namespace veldor;
using namespace veldor::boot_test;

struct TFigures {
  uint64_t ToMenu = 0;
  uint64_t EnterToBoot = 0;
  bool Ok = false;
};

TFigures Measure(int entries) {
  constexpr TBiosDiskGeometry kGeometry{80, 16, 63};
  std::vector<uint8_t> disk = BlankDisk(kGeometry);
  TSector mbr = LoaderTemplate();
  TManagerBytes manager = ManagerTemplate();
  std::vector<std::string> names;
  for (int k = 1; k <= entries; ++k) {
    const TChs start{k * 5, 0, 1};
    PutPrimarySlot(mbr, k, MakeEntry(0x80, start));
    PutSector(disk, kGeometry, start, MakeBootSector(static_cast<uint8_t>(0x40 + k)));
    names.push_back("System " + std::to_string(k));
  }
  ListEntries(manager, names);
  PutTrackZero(disk, mbr, manager);

  TestBios bios;
  bios.AttachDisk(0x80, kGeometry, disk);
  bios.CountInstructions();
  TFigures f;
  if (bios.PowerOn() != TestBios::Stop::kWaitingForTime) return f;
  f.ToMenu = bios.Instructions();
  bios.PushKey(bios_key::kEnter);
  if (bios.Continue() != TestBios::Stop::kBootSector) return f;
  f.EnterToBoot = bios.Instructions() - f.ToMenu;
  f.Ok = true;
  return f;
}

}  // namespace

int main() {
  std::printf("%-10s %22s %22s\n", "entries", "hand-over to menu", "Enter to boot sector");
  int status = 0;
  for (int entries : {1, 2, 12}) {
    const TFigures f = Measure(entries);
    if (!f.Ok) {
      std::printf("%-10d the run did not reach the menu and the boot\n", entries);
      status = 1;
      continue;
    }
    std::printf("%-10d %22llu %22llu\n", entries, static_cast<unsigned long long>(f.ToMenu),
                static_cast<unsigned long long>(f.EnterToBoot));
  }
  std::printf(
      "(instructions of the loader and the boot manager; BIOS services not counted;\n"
      " the menu count ends when the countdown first waits for the clock)\n");
  return status;
}

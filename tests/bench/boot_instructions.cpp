// Counts the instructions the loader and the boot manager execute in the emulated PC: from the
// BIOS hand-over at 0000:7C00 until the menu is drawn and the countdown waits for the clock,
// and from Enter until the jump to the chosen partition's boot sector; on a BIOS with only the
// CHS services and on one with the extended ones.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disk/bytes.h"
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

TFigures Measure(int entries, bool extensions) {
  constexpr TBiosDiskGeometry kGeometry{80, 16, 63};
  std::vector<uint8_t> disk = BlankDisk(kGeometry);
  TSector mbr = LoaderTemplate();
  TManagerBytes manager = ManagerTemplate();
  std::vector<std::string> names;
  for (int k = 1; k <= entries; ++k) {
    const TChs start{k * 5, 0, 1};
    TEntryBytes entry = MakeEntry(0x80, start);
    PutLe32(&entry[8], static_cast<uint32_t>(SectorOffset(kGeometry, start) / 512));
    PutPrimarySlot(mbr, k, entry);
    PutSector(disk, kGeometry, start, MakeBootSector(static_cast<uint8_t>(0x40 + k)));
    names.push_back("System " + std::to_string(k));
  }
  ListEntries(manager, names);
  // The pairing record that every write of the management program leaves, whose copy of the
  // primary table the boot manager compares with sector 1's before it boots.
  uint8_t* record = manager.data() + mgr_offset::kPairingRecord;
  std::memcpy(record, "T0PAIR", 6);
  record[kPairingHeader] = kPairingVersion;
  record[kPairingHeader + 1] = kPairingKindPaired;
  std::memcpy(record + kPairingPrimaryTable, mbr.data() + mbr_offset::kPrimaryTable,
              16 * kPrimarySlots);
  PutTrackZero(disk, mbr, manager);

  TestBios bios;
  bios.SetExtensions(extensions);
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
  std::printf("%-10s %-10s %20s %22s %12s\n", "BIOS", "entries", "hand-over to menu",
              "Enter to boot sector", "together");
  int status = 0;
  for (bool extensions : {false, true}) {
    for (int entries : {1, 2, 12}) {
      const char* bios = extensions ? "extended" : "CHS only";
      const TFigures f = Measure(entries, extensions);
      if (!f.Ok) {
        std::printf("%-10s %-10d the run did not reach the menu and the boot\n", bios, entries);
        status = 1;
        continue;
      }
      std::printf("%-10s %-10d %20llu %22llu %12llu\n", bios, entries,
                  static_cast<unsigned long long>(f.ToMenu),
                  static_cast<unsigned long long>(f.EnterToBoot),
                  static_cast<unsigned long long>(f.ToMenu + f.EnterToBoot));
    }
  }
  std::printf(
      "(instructions of the loader and the boot manager; BIOS services not counted;\n"
      " the menu count ends when the countdown first waits for the clock; \"extended\": a BIOS\n"
      " with the extended disk services, where the boot sector is read by its linear address)\n");
  return status;
}

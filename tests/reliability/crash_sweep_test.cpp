// Install, Save, Deinstall and the upgrade stopped after every single sector they write, as a
// killed program leaves the disk: the result boots, in the emulated PC, the configuration from
// before the operation or the one after it, or the next start of veldor finds track 0
// half-written and, on Yes, writes it whole, after which it boots one of the two. At every stop
// each menu line starts the partition its name stands for or nothing at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "app/deinstall.h"
#include "app/install.h"
#include "app/refresh.h"
#include "app/track_zero_commands.h"
#include "app/track_zero_repair.h"
#include "tests/boot/boot_disk.h"
#include "tests/boot/test_bios.h"
#include "tests/support/fault_disk.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_dir.h"
#include "tests/support/track_zero_write.h"
#include "tests/update/update_fixtures.h"
#include "trackzero/half_written.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"
#include "update/old_release.h"
#include "update/update_files.h"
#include "update/upgrade.h"

namespace veldor {
namespace {

using testing::TFaultDisk;

// 10 cylinders of 16 heads and 63 sectors.
const TDriveGeometry kGeometry{9, 15, 63};
const TBiosDiskGeometry kBiosGeometry{10, 16, 63};
constexpr int32_t kCylinder = 16 * 63;
constexpr int kFirstEntryRow = 5;
constexpr int kMenuColumn = 16;

// Three partitions; each one's boot sector names it by an id.
struct TPartition {
  uint8_t Type;
  int FirstCylinder, LastCylinder;
  uint8_t Id;
};
const TPartition kPartitions[] = {{0x06, 1, 3, 0x51}, {0x07, 4, 6, 0x52}, {0x0B, 7, 9, 0x53}};

TPartitionEntry Entry(const TPartition& p) {
  TPartitionEntry e;
  SetEntryRange(kGeometry, e, p.FirstCylinder * kCylinder, (p.LastCylinder + 1) * kCylinder - 1);
  e.SysType = p.Type;
  return e;
}

// The master boot record of another program: its code jumps to itself at 0000:7C00 (which the
// emulated PC reports as a started boot sector), its boot table holds the three partitions.
TMasterBoot ForeignMasterBoot() {
  TMasterBoot mb;
  for (size_t i = 0; i < mbr_offset::kBootTable; ++i) mb.Bytes[i] = static_cast<uint8_t>(i * 5 + 3);
  const uint8_t jump[] = {0xEA, 0x00, 0x7C, 0x00, 0x00};
  std::copy(std::begin(jump), std::end(jump), mb.Bytes.begin());
  for (int d = 1; d <= 3; ++d) mb.SetBootSlot(d, Entry(kPartitions[d - 1]));
  mb.Bytes[510] = 0x55;
  mb.Bytes[511] = 0xAA;
  return mb;
}

TFaultDisk PlainDisk() {
  TFaultDisk disk(kGeometry, 10 * kCylinder);
  const TMasterBoot mb = ForeignMasterBoot();
  std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk.Sector(0).begin());
  for (const TPartition& p : kPartitions) {
    const auto boot = boot_test::MakeBootSector(p.Id);
    std::copy(boot.begin(), boot.end(), disk.Sector(uint64_t(p.FirstCylinder) * kCylinder).begin());
  }
  return disk;
}

// The same disk with the boot manager over all three partitions, named.
TFaultDisk InstalledDisk() {
  TFaultDisk disk = PlainDisk();
  TMasterBoot fresh;
  ComposeMasterBoot(ForeignMasterBoot(), fresh);
  for (int k = 1; k <= 3; ++k) {
    fresh.SetPrimarySlot(k, Entry(kPartitions[k - 1]));
    fresh.SetBootSlot(k, TPartitionEntry{});
  }
  MarkUsedEntries(fresh);
  TManagerImage mi;
  ComposeManagerImage(fresh, mi);
  SetEntryName(mi, 1, "DOS");
  SetEntryName(mi, 2, "Windows NT");
  SetEntryName(mi, 3, "Daten");
  EXPECT_TRUE(testing::WriteTrackZero(disk, fresh, mi).Ok());
  return disk;
}

// What a disk boots, told from its bytes: another program's master boot record, or the menu
// of the boot manager with, for each line, the partition that line starts.
struct TConfiguration {
  bool Menu = false;
  std::vector<uint8_t> Sector1;  // for another program's record
  std::vector<std::string> Names;
  std::vector<uint8_t> Ids;

  friend bool operator==(const TConfiguration&, const TConfiguration&) = default;
};

std::ostream& operator<<(std::ostream& os, const TConfiguration& c) {
  if (!c.Menu) return os << "another program's master boot record";
  os << "menu";
  for (size_t i = 0; i < c.Names.size(); ++i)
    os << " [" << c.Names[i] << " -> " << std::hex << int{c.Ids[i]} << std::dec << "]";
  return os;
}

uint8_t IdAt(const TPartitionEntry& e) {
  for (const TPartition& p : kPartitions)
    if (EntryFirstSector(kGeometry, e) == EntryFirstSector(kGeometry, Entry(p))) return p.Id;
  return 0;
}

TConfiguration Intended(TFaultDisk& disk) {
  TMasterBoot mb;
  TManagerImage mi;
  std::copy_n(disk.Sector(0).begin(), 512, mb.Bytes.begin());
  std::copy_n(disk.Data().begin() + 512, 2048, mi.Bytes.begin());
  TConfiguration c;
  if (!IsInstalled(mi)) {
    c.Sector1.assign(mb.Bytes.begin(), mb.Bytes.end());
    return c;
  }
  c.Menu = true;
  for (int k = 1; k <= CountPrimaryEntries(mi); ++k) {
    c.Names.push_back(GetEntryName(mi, k));
    c.Ids.push_back(IdAt(mb.PrimarySlot(k)));
  }
  return c;
}

std::vector<uint8_t> BiosImage(TFaultDisk& disk) {
  return disk.Data();
}

// True when the emulated PC, powered on with the disk, boots exactly configuration c.
bool Boots(TFaultDisk& disk, const TConfiguration& c, std::string& seen) {
  if (!c.Menu) {
    TestBios bios;
    bios.AttachDisk(0x80, kBiosGeometry, BiosImage(disk));
    const TestBios::Stop stop = bios.PowerOn();
    seen = "stop " + std::to_string(int(stop)) + ", screen row 0: " + bios.Row(0);
    return stop == TestBios::Stop::kBootSector && bios.DiskCalls().empty() &&
           bios.ReadMemory(0x7C00, 512) == c.Sector1;
  }
  for (size_t line = 0; line < c.Names.size(); ++line) {
    TestBios bios;
    bios.AttachDisk(0x80, kBiosGeometry, BiosImage(disk));
    if (bios.PowerOn() != TestBios::Stop::kWaitingForTime) {
      seen = "no menu: " + bios.Row(0) + " / " + bios.Row(1);
      return false;
    }
    for (size_t k = 0; k < c.Names.size(); ++k) {
      // The name field of the line (the marker stands in front of it).
      const std::string shown = bios.Text(kFirstEntryRow + int(k), kMenuColumn + 5, 40);
      if (shown != boot_test::EntryLineText(c.Names[k]).substr(5, 40)) {
        seen = "line " + std::to_string(k + 1) + " shows " + shown;
        return false;
      }
    }
    if (bios.Text(kFirstEntryRow + int(c.Names.size()), kMenuColumn, 1) != "\xC8") {
      seen = "the menu has more lines than the configuration";
      return false;
    }
    for (size_t down = 0; down < line; ++down) bios.PushKey(bios_key::kDown);
    bios.PushKey(bios_key::kEnter);
    if (bios.Continue() != TestBios::Stop::kBootSector ||
        bios.ReadMemory(0x7C02, 1)[0] != c.Ids[line]) {
      seen = "line " + std::to_string(line + 1) + " (" + c.Names[line] + ") boots " +
             std::to_string(bios.ReadMemory(0x7C02, 1)[0]);
      return false;
    }
  }
  return true;
}

// Every line of the menu the disk shows either starts the partition its name stands for (in
// the configuration before or after the operation) or is refused with an error screen: no line
// ever starts another partition. A disk without the menu passes (Boots tells what it starts).
bool NoLineStartsAnotherPartition(TFaultDisk& disk, const TConfiguration& a,
                                  const TConfiguration& b, std::string& seen) {
  std::vector<std::string> lines;
  {
    TestBios bios;
    bios.AttachDisk(0x80, kBiosGeometry, BiosImage(disk));
    if (bios.PowerOn() != TestBios::Stop::kWaitingForTime) return true;
    for (int row = kFirstEntryRow; row < TestBios::kRows; ++row) {
      if (bios.Text(row, kMenuColumn, 1) != "\xBA") break;
      lines.push_back(bios.Text(row, kMenuColumn + 5, 40));
    }
  }
  auto named = [](const TConfiguration& c, const std::string& shown, uint8_t id) {
    for (size_t i = 0; i < c.Names.size(); ++i)
      if (boot_test::EntryLineText(c.Names[i]).substr(5, 40) == shown && c.Ids[i] == id)
        return true;
    return false;
  };
  for (size_t line = 0; line < lines.size(); ++line) {
    TestBios bios;
    bios.AttachDisk(0x80, kBiosGeometry, BiosImage(disk));
    bios.PowerOn();
    for (size_t down = 0; down < line; ++down) bios.PushKey(bios_key::kDown);
    bios.PushKey(bios_key::kEnter);
    TestBios::Stop stop = bios.Continue();
    while (stop == TestBios::Stop::kWaitingForTime && bios.PendingKeys() > 0)
      stop = bios.Continue();
    if (stop != TestBios::Stop::kBootSector) continue;  // refused: the error screen
    const uint8_t id = bios.ReadMemory(0x7C02, 1)[0];
    if (!named(a, lines[line], id) && !named(b, lines[line], id)) {
      seen = "line " + std::to_string(line + 1) + " (" + lines[line] + ") starts partition " +
             std::to_string(id);
      return false;
    }
  }
  return true;
}

using testing::TScriptedPrompts;
using testing::TUnscripted;

TProgramState Started(TFaultDisk& disk) {
  TProgramState state;
  state.TrackZero = TTrackZeroWriter(disk);
  state.Geometry = kGeometry;
  state.DiskName = "crash.img";
  EXPECT_TRUE(RefreshFromDisk(state, TRefreshCause::StartUp).Ok());
  return state;
}

struct TOperation {
  std::function<TFaultDisk()> MakeDisk;
  // Runs the operation on the disk; it may meet the stop at any of its writes.
  std::function<void(TFaultDisk&)> Run;
  // True when the stop may leave a disk that boots neither configuration until the next start
  // of veldor has written it whole (two sectors that must change together).
  bool WindowOnlyClosedAtStart = false;
};

// Stops the operation after every number of sector writes, from none to all of them.
void SweepCrashes(const TOperation& op) {
  TFaultDisk before = op.MakeDisk();
  const TConfiguration old = Intended(before);
  TFaultDisk clean = op.MakeDisk();
  const int start = clean.SectorsWritten();
  op.Run(clean);
  const int writes = clean.SectorsWritten() - start;
  const TConfiguration fresh = Intended(clean);
  ASSERT_NE(old, fresh) << "the operation changes what boots";
  std::string seen;
  ASSERT_TRUE(Boots(before, old, seen)) << seen;
  ASSERT_TRUE(Boots(clean, fresh, seen)) << seen;
  ASSERT_GT(writes, 1);

  int neitherBoots = 0;
  for (int k = 0; k <= writes; ++k) {
    SCOPED_TRACE("stopped after " + std::to_string(k) + " of " + std::to_string(writes) +
                 " sector writes");
    TFaultDisk disk = op.MakeDisk();
    disk.CrashAfterSectorWrites(k);
    op.Run(disk);
    disk.CrashAfterSectorWrites(-1);

    std::string seenOld, seenNew, seenWrong;
    EXPECT_TRUE(NoLineStartsAnotherPartition(disk, old, fresh, seenWrong)) << seenWrong;
    const bool bootsNow = Boots(disk, old, seenOld) || Boots(disk, fresh, seenNew);
    if (!op.WindowOnlyClosedAtStart) {
      EXPECT_TRUE(bootsNow) << "old: " << old << ": " << seenOld << "\nnew: " << fresh << ": "
                            << seenNew;
    }

    // The next start of veldor: what it finds, and what it writes on Yes.
    TProgramState state = Started(disk);
    const TTrackZeroFinding finding =
        CheckTrackZero(state.Tables.MasterBoot(), state.Tables.Manager());
    EXPECT_NE(finding.State, THalfWritten::CannotComplete);
    if (!bootsNow) {
      ++neitherBoots;
      EXPECT_NE(finding.State, THalfWritten::None) << "a disk that boots neither goes unnoticed";
    }
    TScriptedPrompts prompts{TUnscripted::Agree};
    OfferToCompleteTrackZero(state, prompts);
    EXPECT_EQ(prompts.Shown().find("half-written") != std::string::npos,
              finding.State != THalfWritten::None)
        << prompts.Shown();
    EXPECT_TRUE(NoLineStartsAnotherPartition(disk, old, fresh, seenWrong)) << seenWrong;
    const bool bootsAfter = Boots(disk, old, seenOld) || Boots(disk, fresh, seenNew);
    EXPECT_TRUE(bootsAfter) << "old: " << old << ": " << seenOld << "\nnew: " << fresh << ": "
                            << seenNew;
    // Written whole, track 0 is found whole at the start after.
    TProgramState again = Started(disk);
    EXPECT_EQ(CheckTrackZero(again.Tables.MasterBoot(), again.Tables.Manager()).State,
              THalfWritten::None);
  }
  // Where the window cannot be closed, the sweep meets it.
  if (op.WindowOnlyClosedAtStart) {
    EXPECT_GT(neitherBoots, 0);
  }
}

TEST(CrashSweep, InstallOverAnotherMasterBootRecord) {
  TOperation op;
  op.MakeDisk = PlainDisk;
  op.Run = [](TFaultDisk& disk) {
    TProgramState state = Started(disk);
    TScriptedPrompts prompts{TUnscripted::Agree};
    TInstallBehaviour dialog(state, prompts);
    for (const char* slot : {"!1", "!3"}) {
      for (size_t i = 0; i < dialog.BootSlotList.Lines.size(); ++i)
        if (dialog.BootSlotList.Lines[i].ends_with(slot)) dialog.BootSlotList.Focused = int(i);
      dialog.MoveRight();
    }
    dialog.SaveOldTable = false;
    dialog.Ok();
  };
  SweepCrashes(op);
}

TEST(CrashSweep, SaveAfterRemovingTheFirstOfThreeEntries) {
  TOperation op;
  op.MakeDisk = InstalledDisk;
  op.Run = [](TFaultDisk& disk) {
    TProgramState state = Started(disk);
    TScriptedPrompts prompts{TUnscripted::Agree};
    RemoveCommand(state, prompts);
    SaveCommand(state, prompts);
  };
  op.WindowOnlyClosedAtStart = true;
  SweepCrashes(op);
}

TEST(CrashSweep, SaveAfterARenameAndNewOptions) {
  TOperation op;
  op.MakeDisk = InstalledDisk;
  op.Run = [](TFaultDisk& disk) {
    TProgramState state = Started(disk);
    TScriptedPrompts prompts{TUnscripted::Agree};
    state.Tables.EditPrimaryEntry(3, state.Tables.PrimaryRow(3).Entry, "Spiele");
    state.Tables.SetOptions(state.Tables.DefaultEntry(), state.Tables.Thruboot(), 5);
    SaveCommand(state, prompts);
  };
  SweepCrashes(op);
}

TEST(CrashSweep, DeinstallRestoringTheSavedBootSector) {
  const testing::TTestDir scratch("veldor-crash");
  const std::filesystem::path dir = scratch.Path();
  const std::string saved = (dir / "BOOTSECT.ORG").string();
  const TMasterBoot foreign = ForeignMasterBoot();
  std::ofstream(saved, std::ios::binary)
      .write(reinterpret_cast<const char*>(foreign.Bytes.data()), 512);
  TOperation op;
  op.MakeDisk = InstalledDisk;
  op.Run = [&saved](TFaultDisk& disk) {
    TProgramState state = Started(disk);
    TScriptedPrompts prompts{TUnscripted::Agree, saved};
    Deinstall(state, prompts);
  };
  SweepCrashes(op);
}

// A disk that an earlier release installed over the three partitions: its loader is this
// release's, its boot manager (sectors 2 to 4) is code this PC cannot run, with the entry lines
// at the earlier offsets, and byte 0 of the used slots is still 00h.
TFaultDisk OldReleaseDisk() {
  TFaultDisk disk = PlainDisk();
  TMasterBoot mb = MasterBootTemplate();
  for (int k = 1; k <= 3; ++k) {
    TPartitionEntry e = Entry(kPartitions[k - 1]);
    e.BootIndicator = 0x00;
    mb.SetPrimarySlot(k, e);
  }
  std::copy(mb.Bytes.begin(), mb.Bytes.end(), disk.Sector(0).begin());
  TOldManagerImage old;
  for (size_t i = 0; i < old.Bytes.size(); ++i) old.Bytes[i] = static_cast<uint8_t>(i * 11 + 1);
  old.Bytes[0] = 0xB8;
  old.Bytes[1] = 0x03;
  TManagerImage lines;  // the records built at the current offsets, then moved to the old ones
  ComposeManagerImage(mb, lines);
  SetEntryName(lines, 1, "DOS");
  SetEntryName(lines, 2, "OS/2");
  SetEntryName(lines, 3, "Linux");
  for (int k = 0; k <= 5; ++k)
    std::copy(lines.Record(k).begin(), lines.Record(k).end(),
              old.Bytes.begin() + mgr_offset::kOldNameRecords + kRecordSize * size_t(k));
  std::copy(old.Bytes.begin(), old.Bytes.end(), disk.Sector(1).begin());
  return disk;
}

TEST(CrashSweep, UpgradeOfAnEarlierRelease) {
  // The earlier release's code cannot run here, so its configuration is told by its bytes:
  // sectors 2 to 4 as they were. The upgraded one boots in the emulated PC.
  TFaultDisk before = OldReleaseDisk();
  const std::vector<uint8_t> oldManager(before.Data().begin() + 512,
                                        before.Data().begin() + 4 * 512);
  auto run = [](TFaultDisk& disk) {
    testing::TTestDir dir;
    TUpdatePaths paths;
    paths.OldProgramFile = dir.File("VELDOR11.EXE");
    paths.NewProgramFile = dir.File("Update.160");
    paths.ProgramFile = dir.File("VELDOR.EXE");
    testing::WriteFileBytes(paths.OldProgramFile, testing::OldProgramFileBytes());
    testing::WriteFileBytes(paths.NewProgramFile, testing::ProgramFileBytes(ManagerTemplate()));
    std::ostringstream out, err;
    return RunUpdate(disk, SystemFiles(), paths, out, err);
  };
  TFaultDisk clean = OldReleaseDisk();
  ASSERT_EQ(run(clean), kExitOk);
  const int writes = clean.SectorsWritten();
  const TConfiguration fresh = Intended(clean);
  ASSERT_EQ(fresh.Names, (std::vector<std::string>{"DOS", "OS/2", "Linux"}));
  std::string seen;
  ASSERT_TRUE(Boots(clean, fresh, seen)) << seen;

  int halfWritten = 0;
  for (int k = 0; k <= writes; ++k) {
    SCOPED_TRACE("stopped after " + std::to_string(k) + " of " + std::to_string(writes) +
                 " sector writes");
    TFaultDisk disk = OldReleaseDisk();
    disk.CrashAfterSectorWrites(k);
    run(disk);
    disk.CrashAfterSectorWrites(-1);
    const bool oldWhole =
        std::equal(oldManager.begin(), oldManager.end(), disk.Data().begin() + 512);
    TProgramState state = Started(disk);
    const TTrackZeroFinding finding =
        CheckTrackZero(state.Tables.MasterBoot(), state.Tables.Manager());
    EXPECT_NE(finding.State, THalfWritten::CannotComplete);
    if (!oldWhole && !Boots(disk, fresh, seen)) {
      EXPECT_NE(finding.State, THalfWritten::None) << "a mixed boot manager goes unnoticed";
    }
    // The upgrade run again refuses such a disk and writes nothing.
    if (finding.State != THalfWritten::None) {
      ++halfWritten;
      const std::vector<uint8_t> half = disk.Data();
      EXPECT_EQ(run(disk), kExitFailed);
      EXPECT_TRUE(disk.Data() == half);
    }
    TScriptedPrompts prompts{TUnscripted::Agree};
    OfferToCompleteTrackZero(state, prompts);
    const bool oldNow = std::equal(oldManager.begin(), oldManager.end(), disk.Data().begin() + 512);
    EXPECT_TRUE(oldNow || Boots(disk, fresh, seen)) << seen << "\n" << prompts.Shown();
  }
  // Sectors 3 and 4 of both releases hold code and lines that must change together.
  EXPECT_GT(halfWritten, 0);
}

}  // namespace
}  // namespace veldor

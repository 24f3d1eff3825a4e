// An installed disk in the hands of other partitioning programs, as a user of such a disk has
// it: fdisk and mkfs.fat make three FAT partitions, veldor in a terminal installs the boot
// manager with the first two in the menu, then sfdisk or parted changes the disk, veldor finds
// what they did and mends it, and QEMU boots the disk afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "disk/bytes.h"
#include "disk/type_names.h"
#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/install_and_boot.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/required_tools.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/master_boot.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

constexpr TQemuGeometry kGeometry{40, 16, 63};
constexpr int kCylinder = 16 * 63;
// Three partitions of fdisk (cylinders 1-9, 10-19, 20-29) and the one another program adds
// later (cylinders 30-37).
constexpr int kFirstStart = 1 * kCylinder, kFirstSize = 9 * kCylinder;
constexpr int kSecondStart = 10 * kCylinder, kSecondSize = 10 * kCylinder;
constexpr int kThirdStart = 20 * kCylinder, kThirdSize = 10 * kCylinder;
constexpr int kAddedStart = 30 * kCylinder, kAddedSize = 8 * kCylinder;
const std::string kLoaderMessage = "Boot-Manager kann nicht geladen werden!";

TMasterBoot SectorOne(const std::string& image) {
  TMasterBoot mb;
  const std::vector<uint8_t> bytes = ImageBytes(image, 0, 512);
  if (bytes.size() == 512) std::copy(bytes.begin(), bytes.end(), mb.Bytes.begin());
  return mb;
}

// The text of a message box that begins with `start`: its rows from the start's column to the
// box's right frame, joined by single blanks.
std::string BoxText(const TTerminal& t, const std::string& start) {
  const auto at = t.Find(start);
  if (!at) return {};
  std::string joined;
  for (int row = at->Row; row < t.Rows(); ++row) {
    std::string line = t.Text(row, at->Col, t.Cols() - at->Col);
    const size_t frame = line.find("\xE2\x94\x82");  // │
    if (frame != std::string::npos) line.erase(frame);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) break;
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  return joined;
}

class OtherToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindRequiredTools({"qemu-system-i386", "fdisk", "sfdisk", "parted", "mkfs.fat"}, tools_);
    image_ = dir_.File("disk.img");
  }
  const std::string& Qemu() const { return tools_[0]; }
  const std::string& Fdisk() const { return tools_[1]; }
  const std::string& Sfdisk() const { return tools_[2]; }
  const std::string& Parted() const { return tools_[3]; }
  const std::string& MkfsFat() const { return tools_[4]; }

  void Run(const std::vector<std::string>& argv, const std::string& input = {}) {
    const TProgramResult r = RunProgram(argv, input);
    ASSERT_EQ(r.ExitCode, 0) << argv[0] << ": " << r.Output;
  }

  void Format(int start, int size, const char* label) {
    FormatFat(MkfsFat(), image_, kGeometry.Heads, kGeometry.Sectors, {start, size, label});
  }

  // Three FAT 12 partitions made with fdisk for 16 heads, in boot-table slots 1 to 3.
  void MakeDisk() {
    std::filesystem::resize_file((std::ofstream(image_, std::ios::binary), image_),
                                 uintmax_t(kGeometry.Cylinders) * kCylinder * 512);
    ASSERT_NO_FATAL_FAILURE(MakeFatPartitions(Fdisk(), MkfsFat(), image_, kGeometry.Heads,
                                              kGeometry.Sectors,
                                              {{kFirstStart, kFirstSize, "ONE"},
                                               {kSecondStart, kSecondSize, "TWO"},
                                               {kThirdStart, kThirdSize, "THREE"}}));
  }

  // fdisk's new primary partition in the slot the user names (sfdisk and parted take the first
  // free one).
  void AddWithFdisk(int slot, int start, int size) {
    Run({Fdisk(), image_}, "n\np\n" + std::to_string(slot) + "\n" + std::to_string(start) + "\n" +
                               std::to_string(start + size - 1) + "\nw\n");
  }

  // Waits for a message box that begins with `start`. A tool that wrote the CHS fields for a
  // geometry of its own has veldor ask about them first: answered No, as they do not matter here.
  bool WaitForBoxPastChsQuestion(TTerminal& t, const std::string& start) {
    if (!t.WaitUntil([&] { return t.Contains(start) || t.Contains("The cylinder/head/sector"); }))
      return false;
    if (!t.Contains(start)) {
      t.Settle();
      t.Type("n");
      if (!t.WaitForText(start)) return false;
    }
    t.Settle();
    return true;
  }

  // The offer to take the partition added at kAddedStart into the menu, shown under `box`: it
  // names the partition's sectors and asks; Yes closes it.
  static void TakeAddedPartitionIn(TTerminal& t, const std::string& box) {
    const std::string text = BoxText(t, box);
    EXPECT_NE(text.find("sectors " + std::to_string(kAddedStart) + " to " +
                        std::to_string(kAddedStart + kAddedSize - 1)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Take it into the primary partition table?"), std::string::npos) << text;
    t.Type("y");
    ASSERT_TRUE(t.WaitForTextGone(box)) << t.Dump();
  }

  // Save, wait until the image shows it (written), then Exit.
  static void SaveAndExit(TTerminal& t, const std::function<bool()>& written) {
    t.PressAlt('s');
    ASSERT_TRUE(t.WaitUntil(written)) << t.Dump();
    t.Settle();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }

  // Remove on the first entry of the menu, Yes, then Save and Exit once the image shows it.
  void RemoveFirstEntrySaveAndExit(TTerminal& t) {
    ASSERT_TRUE(RemoveFocusedEntry(t));
    t.Settle();
    ASSERT_NO_FATAL_FAILURE(
        SaveAndExit(t, [&] { return !SectorOne(image_).PrimarySlot(2).Used(); }));
  }

  // A boot-table entry as the menu holds it in the primary table: marked as used.
  static TPartitionEntry InTheMenu(TPartitionEntry e) {
    e.BootIndicator = 0x80;
    return e;
  }

  std::vector<std::string> Args() const { return GeometryArgs(kGeometry, image_); }
  TTerminalOptions Options() const { return WorkingIn(dir_.Path()); }

  // Install with the first two partitions in the menu and the old sector saved; then Exit.
  void Install() {
    ASSERT_NO_FATAL_FAILURE(InstallFirstTwoIntoMenu(Args(), Options()));
    ASSERT_EQ(ReadFileBytes(dir_.File("BOOTSECT.ORG")).size(), 512u);
    const TMasterBoot mb = SectorOne(image_);
    ASSERT_EQ(mb.PrimarySlot(2).FirstSector, uint32_t{kSecondStart});
    ASSERT_EQ(mb.BootSlot(1).FirstSector, uint32_t{kThirdStart});
    ASSERT_FALSE(mb.BootSlot(2).Used()) << "slot 2 is left for the last selection";
  }

  // Boots to the menu of `entries` lines, presses Down `downs` times and Enter, and waits for
  // the boot sector at `start` to run.
  void BootEntry(int entries, int downs, int start, const std::string& name = " FAT 12") {
    const std::vector<uint8_t> bootSector = ImageBytes(image_, size_t(start) * 512, 512);
    QemuMachine machine(Qemu(), image_, kGeometry, qemuWork_);
    BootFromMenu(
        machine,
        [&](const TScreen& s) { return RowsWith(s, " FAT 12") + RowsWith(s, name) >= entries; },
        downs, bootSector);
  }

  // Boots with the boot manager made unloadable (sector 2 no longer begins with B8h 03h), so
  // that the loader says so and, after a key, boots boot-table slot 2 by its CHS fields; then
  // puts the two bytes back. booted: whether the second partition's boot code is to run.
  void BootFallback(bool booted) {
    std::vector<uint8_t> all = ReadFileBytes(image_);
    const std::vector<uint8_t> kept(all.begin() + 512, all.begin() + 514);
    all[512] = 0x00;
    all[513] = 0x00;
    WriteFileBytes(image_, all);
    {
      QemuMachine machine(Qemu(), image_, kGeometry, qemuWork_);
      std::string error;
      ASSERT_TRUE(machine.Connect(std::chrono::seconds(20), error)) << error;
      ASSERT_TRUE(machine.WaitForScreen(
          [](const TScreen& s) { return ScreenHas(s, kLoaderMessage); }, std::chrono::seconds(30)))
          << machine.ScreenText();
      machine.SendKey("ret");
      const bool ran =
          machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kFatBootMessage); },
                                booted ? std::chrono::seconds(30) : std::chrono::seconds(8));
      EXPECT_EQ(ran, booted) << machine.ScreenText();
      if (booted) {
        EXPECT_EQ(machine.ReadMemory(0x7C00, 512),
                  ImageBytes(image_, size_t(kSecondStart) * 512, 512));
      }
      machine.Quit();
    }
    all = ReadFileBytes(image_);
    std::copy(kept.begin(), kept.end(), all.begin() + 512);
    WriteFileBytes(image_, all);
  }

  TTestDir dir_;
  TTestDir qemuWork_;
  std::vector<std::string> tools_;
  std::string image_;
};

// --- The disk identifier ------------------------------------------------------------------

TEST_F(OtherToolsTest, TheDiskIdentifierSurvivesInstallAndBoot) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Run({Sfdisk(), "--disk-id", image_, "0x12345678"}));
  const std::vector<uint8_t> before = ImageBytes(image_, 0x1B8, 6);

  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(ImageBytes(image_, 0x1B8, 6), before);
  TProgramResult id = RunProgram({Sfdisk(), "--disk-id", image_});
  EXPECT_EQ(id.ExitCode, 0) << id.Output;
  EXPECT_EQ(id.Output, "0x12345678\n");

  // The boot manager writes sector 1 at every boot: the identifier stays there too.
  ASSERT_NO_FATAL_FAILURE(BootEntry(2, 1, kSecondStart));
  EXPECT_EQ(ImageBytes(image_, 0x1CE, 16), ImageBytes(image_, 0xEE + 16, 16));
  id = RunProgram({Sfdisk(), "--disk-id", image_});
  EXPECT_EQ(id.Output, "0x12345678\n");
}

// --- A partition added by another program into slot 2 -------------------------------------

struct TAddCase {
  const char* Tool;
  uint8_t Type;  // what the tool writes for the new partition
};
void PrintTo(const TAddCase& c, std::ostream* os) {
  *os << c.Tool;
}

class AddedPartitionTest : public OtherToolsTest, public ::testing::WithParamInterface<TAddCase> {
 protected:
  void AddWithTool() {
    const std::string start = std::to_string(kAddedStart);
    const std::string last = std::to_string(kAddedStart + kAddedSize - 1);
    if (std::string(GetParam().Tool) == "sfdisk")
      Run({Sfdisk(), "--no-reread", "--append", image_},
          "start=" + start + ", size=" + std::to_string(kAddedSize) + ", type=1\n");
    else
      Run({Parted(), "-s", image_, "unit", "s", "mkpart", "primary", "fat16", start, last});
  }
};

TEST_P(AddedPartitionTest, IsTakenIntoTheMenuAndBootsInsteadOfBeingOverwritten) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(AddWithTool());
  ASSERT_NO_FATAL_FAILURE(Format(kAddedStart, kAddedSize, "ADDED"));
  const TMasterBoot added = SectorOne(image_);
  ASSERT_EQ(added.BootSlot(2).FirstSector, uint32_t{kAddedStart})
      << GetParam().Tool << " put the partition elsewhere";
  ASSERT_EQ(added.BootSlot(2).SysType, GetParam().Type);
  const std::vector<uint8_t> trackZero = ImageBytes(image_, 0, 5 * 512);

  {
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(t.WaitForText("Boot-table slot 2 holds")) << t.Dump();
    t.Settle();
    ASSERT_NO_FATAL_FAILURE(TakeAddedPartitionIn(t, "Boot-table slot 2 holds"));
    const std::string line = "AS " + TypeName(GetParam().Type);
    ASSERT_TRUE(t.WaitForText(line)) << t.Dump();
    EXPECT_EQ(ImageBytes(image_, 0, 5 * 512), trackZero) << "nothing is written before Save";
    t.Settle();
    ASSERT_NO_FATAL_FAILURE(
        SaveAndExit(t, [&] { return SectorOne(image_).PrimarySlot(3).Used(); }));
  }
  const TMasterBoot saved = SectorOne(image_);
  const TPartitionEntry expected = InTheMenu(added.BootSlot(2));
  EXPECT_EQ(saved.PrimarySlot(3), expected);

  // The third line of the menu boots the added partition; the boot manager's write of sector 1
  // leaves it in the menu.
  ASSERT_NO_FATAL_FAILURE(BootEntry(3, 2, kAddedStart, TypeName(GetParam().Type)));
  const TMasterBoot booted = SectorOne(image_);
  EXPECT_EQ(booted.PrimarySlot(3), expected);
  EXPECT_EQ(booted.BootSlot(2), expected);
}

INSTANTIATE_TEST_SUITE_P(Tools, AddedPartitionTest,
                         ::testing::Values(TAddCase{"sfdisk", 0x01}, TAddCase{"parted", 0x0E}),
                         [](const auto& p) { return std::string(p.param.Tool); });

// --- A partition another program put over a menu partition --------------------------------

// The other programs see only the boot table, so the menu's partitions are free space to them.
struct TOverCase {
  const char* Name;
  int Slot;  // where the tool puts it
};
void PrintTo(const TOverCase& c, std::ostream* os) {
  *os << c.Name;
}

class OverlappingPartitionTest : public OtherToolsTest,
                                 public ::testing::WithParamInterface<TOverCase> {
 protected:
  // A partition inside the first menu partition, from its third cylinder on.
  static constexpr int kOverStart = kFirstStart + 2 * kCylinder, kOverSize = 4 * kCylinder;

  void AddOverTheMenu() {
    const std::string start = std::to_string(kOverStart);
    const std::string name = GetParam().Name;
    if (name == "parted") {
      Run({Parted(), "-s", image_, "unit", "s", "mkpart", "primary", "fat16", start,
           std::to_string(kOverStart + kOverSize - 1)});
      return;
    }
    // Into slot 1: the user first removed the third partition, which lay there.
    if (name == "sfdisk-slot1") Run({Sfdisk(), "--no-reread", "--delete", image_, "1"});
    const std::string line =
        "start=" + start + ", size=" + std::to_string(kOverSize) + ", type=6\n";
    if (name == "fdisk-slot4")
      AddWithFdisk(4, kOverStart, kOverSize);
    else
      Run({Sfdisk(), "--no-reread", "--append", image_}, line);
  }
};

TEST_P(OverlappingPartitionTest, IsNamedAtStartAndInTheListingAndNothingIsOffered) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(AddOverTheMenu());
  const int slot = GetParam().Slot;
  ASSERT_EQ(SectorOne(image_).BootSlot(slot).FirstSector, uint32_t{kOverStart})
      << GetParam().Name << " put the partition elsewhere";
  const std::vector<uint8_t> trackZero = ImageBytes(image_, 0, 5 * 512);
  const std::string named = "Boot-table slot " + std::to_string(slot);
  const std::string menu = "lies on primary entry 1 \"FAT 12\" (FAT 12, sectors " +
                           std::to_string(kFirstStart) + " to " +
                           std::to_string(kFirstStart + kFirstSize - 1) + ")";

  TProgramResult list = RunProgram({VeldorPath(), "--list", "--geometry", "40,16,63", image_});
  EXPECT_EQ(list.ExitCode, 0) << list.Output;
  EXPECT_NE(list.Output.find("Warning:       " + named), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find(menu), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find("destroys the menu's partition primary entry 1"), std::string::npos)
      << list.Output;
  TProgramResult json = RunProgram({VeldorPath(), "--json", "--geometry", "40,16,63", image_});
  EXPECT_EQ(json.ExitCode, 0) << json.Output;
  EXPECT_NE(
      json.Output.find("\"bootslot\": " + std::to_string(slot) + ",\n      \"primaryslots\": [1],"),
      std::string::npos)
      << json.Output;

  {
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(WaitForBoxPastChsQuestion(t, named)) << t.Dump();
    const std::string text = BoxText(t, named);
    EXPECT_NE(text.find(menu), std::string::npos) << text;
    EXPECT_NE(text.find("destroys the menu's partition"), std::string::npos) << text;
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForTextGone(named)) << t.Dump();
    t.Settle();
    EXPECT_FALSE(t.Contains("Take it into")) << t.Dump();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }
  EXPECT_EQ(ImageBytes(image_, 0, 5 * 512), trackZero) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(Tools, OverlappingPartitionTest,
                         ::testing::Values(TOverCase{"sfdisk", 2}, TOverCase{"parted", 2},
                                           TOverCase{"sfdisk-slot1", 1},
                                           TOverCase{"fdisk-slot4", 4}),
                         [](const auto& p) {
                           std::string n = p.param.Name;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// A partition fdisk added in free space into slot 3, which the boot manager leaves alone: offered
// for the menu as one in slot 2 is, and taken in on Yes.
TEST_F(OtherToolsTest, APartitionAddedInSlotThreeIsOfferedForTheMenu) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(AddWithFdisk(3, kAddedStart, kAddedSize));
  const TMasterBoot added = SectorOne(image_);
  ASSERT_EQ(added.BootSlot(3).FirstSector, uint32_t{kAddedStart});
  {
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(WaitForBoxPastChsQuestion(t, "Boot-table slot 3 holds")) << t.Dump();
    ASSERT_NO_FATAL_FAILURE(TakeAddedPartitionIn(t, "Boot-table slot 3 holds"));
    t.Settle();
    ASSERT_NO_FATAL_FAILURE(
        SaveAndExit(t, [&] { return SectorOne(image_).PrimarySlot(3).Used(); }));
  }
  EXPECT_EQ(SectorOne(image_).PrimarySlot(3), InTheMenu(added.BootSlot(3)));
  EXPECT_EQ(SectorOne(image_).BootSlot(3), added.BootSlot(3)) << "the boot table keeps it";
}

// --- Sector 1 rewritten by another program ------------------------------------------------

class ChangedSectorOneTest : public OtherToolsTest {
 protected:
  // dd's copy of the first bytes of `from` over sector 1, as a user writes boot code or a saved
  // boot sector.
  void DdOverSectorOne(const std::string& from, int bytes) {
    const std::optional<std::string> dd = FindProgram("dd");
    ASSERT_TRUE(dd.has_value());
    Run({*dd, "if=" + from, "of=" + image_, "bs=" + std::to_string(bytes), "count=1",
         "conv=notrunc", "status=none"});
  }

  // veldor's start says that another program changed sector 1, offers nothing that writes over
  // it (the other boxes are answered No), and the listing says the same with exit code 0.
  void ExpectTakenForAnotherProgramsChange() {
    const std::vector<uint8_t> trackZero = ImageBytes(image_, 0, 5 * 512);
    const TProgramResult list =
        RunProgram({VeldorPath(), "--list", "--geometry", "40,16,63", image_});
    EXPECT_EQ(list.ExitCode, 0) << list.Output;
    EXPECT_NE(list.Output.find("Track 0:       sector 1 was changed by another program"),
              std::string::npos)
        << list.Output;
    EXPECT_EQ(list.Output.find("half-written"), std::string::npos) << list.Output;
    {
      TTerminal t{VeldorPath(), Args(), Options()};
      ASSERT_TRUE(t.WaitUntil([&] {
        return BoxText(t, "Sector 1 of").find("was changed by another program") !=
               std::string::npos;
      })) << t.Dump();
      t.Settle();
      EXPECT_FALSE(t.Contains("half-written")) << t.Dump();
      EXPECT_FALSE(t.Contains("Write track 0 whole")) << t.Dump();
      t.Press(TKey::Enter);
      ASSERT_TRUE(t.WaitForTextGone("Sector 1 of")) << t.Dump();
      // What else the start finds (the added partition's offer, CHS fields) is declined.
      t.Settle();
      for (int i = 0; i < 4 && t.Contains("Cancel"); ++i) {
        t.Type("n");
        t.Settle();
      }
      t.PressAlt('x');
      ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
    }
    EXPECT_EQ(ImageBytes(image_, 0, 5 * 512), trackZero) << "nothing is written";
  }
};

TEST_F(ChangedSectorOneTest, APartitionAddedAndTheBootCodeReplacedIsNotHalfWritten) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Run({Sfdisk(), "--no-reread", "--append", image_},
                              "start=" + std::to_string(kAddedStart) +
                                  ", size=" + std::to_string(kAddedSize) + ", type=6\n"));
  // Another boot loader's code where the system has one, else zeros.
  const std::string mbrBin = "/usr/lib/syslinux/mbr/mbr.bin";
  const bool syslinux = std::filesystem::exists(mbrBin);
  ASSERT_NO_FATAL_FAILURE(DdOverSectorOne(syslinux ? mbrBin : "/dev/zero", 440));
  const TMasterBoot changed = SectorOne(image_);
  ASSERT_EQ(changed.BootSlot(2).FirstSector, uint32_t{kAddedStart});
  ASSERT_NO_FATAL_FAILURE(ExpectTakenForAnotherProgramsChange());
  EXPECT_EQ(SectorOne(image_).BootSlot(2), changed.BootSlot(2)) << "sfdisk's partition stays";
}

TEST_F(ChangedSectorOneTest, TheSavedBootSectorWrittenBackByHandAfterASaveIsNotHalfWritten) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  {
    // The first entry removed from the menu and saved.
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
    t.Settle();
    ASSERT_NO_FATAL_FAILURE(RemoveFirstEntrySaveAndExit(t));
  }
  ASSERT_NO_FATAL_FAILURE(DdOverSectorOne(dir_.File("BOOTSECT.ORG"), 512));
  ASSERT_EQ(ImageBytes(image_, 0, 512), ReadFileBytes(dir_.File("BOOTSECT.ORG")));
  ASSERT_NO_FATAL_FAILURE(ExpectTakenForAnotherProgramsChange());
}

// --- Another program's write while veldor runs --------------------------------------------

// sfdisk, told to take no lock, gives the disk a new identifier while veldor shows it: veldor's
// Save writes nothing and says why, Reload reads what sfdisk left, and a Save after it goes
// through and keeps sfdisk's identifier.
TEST_F(OtherToolsTest, AnEditOfAnotherToolWhileVeldorRunsStopsSaveUntilReload) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  constexpr char kChanged[] = "changed by another program";
  TTerminal t{VeldorPath(), Args(), Options()};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  ASSERT_NO_FATAL_FAILURE(Run({Sfdisk(), "--lock=no", "--disk-id", image_, "0x0badcafe"}));
  const std::vector<uint8_t> edited = ImageBytes(image_, 0, 5 * 512);

  t.PressAlt('s');
  ASSERT_TRUE(t.WaitForText(kChanged)) << t.Dump();
  EXPECT_EQ(ImageBytes(image_, 0, 5 * 512), edited) << "nothing is written";
  ASSERT_TRUE(DismissMessage(t, kChanged));
  t.Settle();
  t.PressAlt('l');
  t.Settle();
  // The first entry removed from the menu and saved over what sfdisk left.
  ASSERT_NO_FATAL_FAILURE(RemoveFirstEntrySaveAndExit(t));
  const TProgramResult id = RunProgram({Sfdisk(), "--disk-id", image_});
  EXPECT_EQ(id.Output, "0x0badcafe\n");
}

// --- CHS fields that sfdisk rewrote for 255 heads -----------------------------------------

TEST_F(OtherToolsTest, RewrittenChsFieldsAreMendedAndTheLoaderFallbackBootsTheLastSelection) {
  ASSERT_NO_FATAL_FAILURE(MakeDisk());
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(BootEntry(2, 1, kSecondStart));
  const TMasterBoot lastSelection = SectorOne(image_);
  ASSERT_EQ(lastSelection.BootSlot(2).FirstSector, uint32_t{kSecondStart});

  // A dump of the table written back, as a user restores a backup: sfdisk writes every entry
  // anew, with the CHS fields of its own 255-head geometry.
  const TProgramResult dump = RunProgram({Sfdisk(), "--dump", image_});
  ASSERT_EQ(dump.ExitCode, 0) << dump.Output;
  ASSERT_NO_FATAL_FAILURE(Run({Sfdisk(), "--no-reread", image_}, dump.Output));
  const TMasterBoot rewritten = SectorOne(image_);
  ASSERT_NE(rewritten.BootSlot(2), lastSelection.BootSlot(2)) << "sfdisk rewrote nothing";
  EXPECT_EQ(rewritten.BootSlot(2).FirstSector, lastSelection.BootSlot(2).FirstSector);

  // What the user met: with the boot manager unloadable, the loader's fallback reads the last
  // selection by the rewritten fields, and the partition's boot code never runs.
  ASSERT_NO_FATAL_FAILURE(BootFallback(false));

  {
    TTerminal t{VeldorPath(), Args(), Options()};
    ASSERT_TRUE(t.WaitForText("The cylinder/head/sector")) << t.Dump();
    t.Settle();
    const std::string text = BoxText(t, "The cylinder/head/sector");
    EXPECT_NE(text.find("of boot-table slot 1 (FAT 12), boot-table slot 2 (FAT 12) do not match"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("40 cylinders, 16 heads, 63 sectors"), std::string::npos) << text;
    EXPECT_EQ(text.find("not in the boot menu"), std::string::npos) << "slot 2 is the menu's";
    t.Type("y");
    ASSERT_TRUE(t.WaitForTextGone("The cylinder/head/sector")) << t.Dump();
    t.Settle();
    EXPECT_EQ(SectorOne(image_), rewritten) << "nothing is written before Save";
    ASSERT_NO_FATAL_FAILURE(SaveAndExit(t, [&] { return SectorOne(image_) != rewritten; }));
  }
  const TMasterBoot mended = SectorOne(image_);
  EXPECT_EQ(mended.BootSlot(2), lastSelection.BootSlot(2));
  EXPECT_EQ(mended.BootSlot(1), lastSelection.BootSlot(1));
  EXPECT_TRUE(
      std::equal(mended.Bytes.begin(), mended.Bytes.begin() + 0x1BE, lastSelection.Bytes.begin()))
      << "only the boot table changed";

  // Without a loadable boot manager the loader boots the last selection by its CHS fields.
  ASSERT_NO_FATAL_FAILURE(BootFallback(true));
}

}  // namespace
}  // namespace veldor::e2e

// The boot manager, started the way a real machine starts it: the BIOS runs sector 1, whose
// loader reads the manager from track 0 and jumps to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/boot/boot_disk.h"
#include "tests/boot/manager_screen.h"
#include "tests/boot/test_bios.h"

namespace veldor::boot_test {
namespace {

using Stop = TestBios::Stop;

constexpr int kMenuColumn = 16;
constexpr int kFirstEntryRow = 5;
constexpr int kStepTicks = 19;
constexpr uint8_t kFloppyIdBase = 0xF0;
constexpr uint8_t kPoisonId = 0x99;
constexpr uint8_t kOldLastId = 0x77;
constexpr TChs kOldLastStart{260, 1, 1};

std::string Frame(char left, char fill, char right) {
  return std::string(1, left) + std::string(45, fill) + std::string(1, right);
}

std::string Name(int k) {
  return "System " + std::to_string(k);
}

// The countdown digits as the menu shows them for a packed BCD value.
std::string ShownDigits(int value) {
  return std::string(1, value >= 10 ? char('0' + value / 10) : ' ') + char('0' + value % 10);
}

class BootManagerTest : public ::testing::Test {
 protected:
  // A fresh machine and fresh images, for tests that run several cases.
  void Reset() {
    bios_ = std::make_unique<TestBios>();
    mbr_ = LoaderTemplate();
    manager_ = ManagerTemplate();
    entries_.clear();
    poisoned_.clear();
  }

  // Entry k (1-based) on drive 80h; entry 2 lies beyond cylinder 255 so that CL carries
  // cylinder bits 8-9.
  static TChs EntryStart(int k) { return TChs{k == 2 ? 300 : k * 10, k % 2, k + 1}; }
  static uint8_t EntryId(int k) { return static_cast<uint8_t>(0x40 + k); }

  // N entries, each with a line and a boot sector.
  void UseEntries(int n) {
    entries_.clear();
    std::vector<std::string> names;
    for (int k = 1; k <= n; ++k) {
      entries_.push_back(MakeEntry(0x80, EntryStart(k)));
      PutPrimarySlot(mbr_, k, entries_.back());
      names.push_back(Name(k));
    }
    ListEntries(manager_, names);
  }

  // Entries in the slots after the used ones: their boot sectors must never be read.
  void PoisonSlotsAfter(int n) {
    for (int k = n + 1; k <= 13; ++k) {
      poisoned_.push_back(MakeEntry(0x80, TChs{200 + k, 0, 1}));
      PutPrimarySlot(mbr_, k, poisoned_.back());
    }
  }

  void AttachFloppies() {
    for (uint8_t drive : {uint8_t{0}, uint8_t{1}}) {
      std::vector<uint8_t> floppy = BlankDisk(kFloppy);
      PutSector(floppy, kFloppy, {0, 0, 1}, MakeBootSector(uint8_t(kFloppyIdBase + drive)));
      bios_->AttachDisk(drive, kFloppy, floppy);
    }
  }

  void SetOptions(uint8_t autoboot, uint8_t default_entry, uint8_t thruboot) {
    manager_[mgr_offset::kAutobootTime] = autoboot;
    manager_[mgr_offset::kDefaultEntry] = default_entry;
    manager_[mgr_offset::kThruboot] = thruboot;
  }

  Stop PowerOn() {
    // The last selection of an earlier boot, and an extended partition in slot 1.
    PutBootSlot(mbr_, 1, MakeEntry(0x00, {250, 0, 1}, 0x05));
    PutBootSlot(mbr_, 2, MakeEntry(0x80, kOldLastStart));
    disk_ = BlankDisk(kGeometry);
    PutTrackZero(disk_, mbr_, manager_);
    PutSector(disk_, kGeometry, kOldLastStart, MakeBootSector(kOldLastId));
    for (size_t i = 0; i < entries_.size(); ++i) {
      int k = int(i) + 1;
      PutSector(disk_, kGeometry, EntryStart(k), MakeBootSector(EntryId(k), signature_));
    }
    for (const TEntryBytes& poison : poisoned_) {
      PutSector(disk_, kGeometry, {poison[3], 0, 1}, MakeBootSector(kPoisonId));
    }
    bios_->AttachDisk(0x80, kGeometry, disk_);
    bios_->SetTicks(start_ticks_);
    return bios_->PowerOn();
  }

  Stop Tick(uint32_t ticks) {
    bios_->AdvanceTicks(ticks);
    return bios_->Continue();
  }

  Stop Press(uint16_t key) {
    bios_->PushKey(key);
    return bios_->Continue();
  }

  std::string Digits() const { return bios_->Text(3, 47, 2); }

  // Rows whose columns 18-19 hold the marker.
  std::vector<int> MarkerRows() const {
    std::vector<int> rows;
    for (int row = 0; row < TestBios::kRows; ++row) {
      if (bios_->Text(row, 18, 2) == "\xF0>") rows.push_back(row);
    }
    return rows;
  }

  void ExpectMarkerOn(int selection) {
    EXPECT_EQ(MarkerRows(), std::vector<int>{kFirstEntryRow + selection});
    for (int k = 1; k <= int(entries_.size()); ++k) {
      std::string line = bios_->Text(kFirstEntryRow + k - 1, kMenuColumn, 47);
      std::string expected = EntryLineText(Name(k));
      if (k - 1 == selection) expected.replace(2, 2, "\xF0>");
      EXPECT_EQ(line, expected) << "entry " << k;
    }
  }

  void ExpectHandOver(uint8_t drive) {
    TestBios::TRegisters r = bios_->Registers();
    EXPECT_EQ(r.Cs, 0);
    EXPECT_EQ(r.Ip, 0x7C00);
    EXPECT_EQ(r.Ds, 0);
    EXPECT_EQ(r.Es, 0);
    EXPECT_EQ(r.Ss, 0);
    EXPECT_EQ(r.Sp, 0x7C00);
    EXPECT_EQ(r.Dl(), drive);
  }

  // Entry k was started: sector 1 on disk holds it in boot-table slot 2 and is otherwise as
  // before, sectors 2 to 5 are untouched.
  void ExpectBooted(int k) {
    ExpectHandOver(0x80);
    EXPECT_EQ(bios_->Registers().Si, kLastSelection);
    const TEntryBytes& entry = entries_.at(size_t(k - 1));
    EXPECT_EQ(bios_->ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(EntryId(k))));
    EXPECT_EQ(bios_->ReadMemory(kLastSelection, 16), ToVector(entry));
    TSector expected = mbr_;
    PutBootSlot(expected, 2, entry);
    TSector written = GetSector(bios_->Disk(0x80), kGeometry, {0, 0, 1});
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(
        std::equal(disk_.begin() + 512, disk_.begin() + 5 * 512, bios_->Disk(0x80).begin() + 512))
        << "sectors 2 to 5 changed";
    // The boot sector is read first; the one write of sector 1 is the last disk call.
    ASSERT_EQ(bios_->CountDiskCalls(0x03, 0x80), 1);
    const std::vector<TestBios::TDiskCall>& calls = bios_->DiskCalls();
    ASSERT_GE(calls.size(), 3u);
    const TestBios::TDiskCall& write = calls.back();
    EXPECT_EQ(write.Function, 0x03);
    EXPECT_EQ(write.Count, 1);
    EXPECT_EQ(write.Cx, 0x0001);
    EXPECT_EQ(write.Dx, 0x0080);
    EXPECT_EQ(write.Es, 0);
    EXPECT_EQ(write.Bx, 0x0600);
    const TestBios::TDiskCall& read = calls[calls.size() - 2];
    EXPECT_EQ(read.Function, 0x02);
    EXPECT_EQ(read.Count, 1);
    EXPECT_EQ(read.Dx, EntryDx(entry));
    EXPECT_EQ(read.Cx, EntryCx(entry));
    EXPECT_EQ(read.Es, 0);
    EXPECT_EQ(read.Bx, 0x7C00);
    ExpectNoPoisonRead();
  }

  // No slot outside the used part of the primary table was read.
  void ExpectNoPoisonRead() {
    for (const TEntryBytes& poison : poisoned_) {
      for (const TestBios::TDiskCall& call : bios_->DiskCalls()) {
        EXPECT_FALSE(call.Function == 0x02 && call.Cx == EntryCx(poison) &&
                     call.Dx == EntryDx(poison));
      }
    }
  }

  void ExpectSectorOneUnchanged() {
    EXPECT_EQ(GetSector(bios_->Disk(0x80), kGeometry, {0, 0, 1}), mbr_);
  }

  void ExpectErrorScreen(const std::string& message) {
    boot_test::ExpectErrorScreen(*bios_, message);
  }

  // The menu of the entries as drawn, without marker and countdown.
  void ExpectMenu(int n) {
    const std::vector<std::string> fixed = {
        Frame('\xC9', '\xCD', '\xBB'), "\xBA  Lumbe-Boot-Manager V1.6 von VELDOR-Team    \xBA",
        "\xBA" + std::string(15, ' ') + "Freie Software" + std::string(16, ' ') + "\xBA",
        "\xBA     Autoboot des Systemes in    Sekunden    \xBA", Frame('\xC7', '\xC4', '\xB6')};
    std::vector<std::string> lines = fixed;
    for (int k = 1; k <= n; ++k) lines.push_back(EntryLineText(Name(k)));
    lines.push_back(Frame('\xC8', '\xCD', '\xBC'));
    for (int row = 0; row < TestBios::kRows; ++row) {
      std::string expected(80, ' ');
      if (row < int(lines.size())) expected.replace(kMenuColumn, 47, lines[size_t(row)]);
      std::string actual = bios_->Row(row);
      if (row >= kFirstEntryRow && row < kFirstEntryRow + n) {
        actual.replace(18, 2, "  ");  // the marker is checked on its own
      }
      if (row == 3) actual.replace(47, 2, "  ");  // so are the countdown digits
      EXPECT_EQ(actual, expected) << "row " << row;
    }
    for (int row = 0; row < TestBios::kRows; ++row) {
      for (int column = 0; column < TestBios::kColumns; ++column) {
        ASSERT_EQ(bios_->AttributeAt(row, column), 0x07);
      }
    }
  }

  static constexpr TBiosDiskGeometry kGeometry{320, 2, 20};
  static constexpr TBiosDiskGeometry kFloppy{80, 2, 18};
  TSector mbr_ = LoaderTemplate();
  TManagerBytes manager_ = ManagerTemplate();
  std::vector<TEntryBytes> entries_;
  std::vector<TEntryBytes> poisoned_;
  bool signature_ = true;
  uint32_t start_ticks_ = 0x1000;
  std::vector<uint8_t> disk_;
  std::unique_ptr<TestBios> bios_ = std::make_unique<TestBios>();
};

TEST_F(BootManagerTest, DrawsTheMenuAtItsRowsAndColumns) {
  UseEntries(3);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime) << bios_->FaultText();
  ExpectMenu(3);
  ExpectMarkerOn(0);
  EXPECT_EQ(Digits(), "  ") << "no digits before the first step";
  EXPECT_EQ(bios_->ModeSets(), 1);
  EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
}

TEST_F(BootManagerTest, TakesTheLinesFromTheImage) {
  UseEntries(2);
  const std::string title = "\xBA  A different title line of exactly 45 chars \xBA";
  ASSERT_EQ(title.size(), 47u);
  std::copy(title.begin(), title.end(), manager_.begin() + mgr_offset::kFixedLines + 48);
  PutEntryLine(manager_, 2, std::string(40, 'N'));
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  EXPECT_EQ(bios_->Text(1, kMenuColumn, 47), title);
  EXPECT_EQ(bios_->Text(6, 21, 40), std::string(40, 'N'));
  EXPECT_EQ(bios_->Text(6, 61, 2), " \xBA");
}

TEST_F(BootManagerTest, MarkerStartsOnTheDefaultEntryOrOnTheFirst) {
  struct Case {
    uint8_t Default;
    int Selection;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{12, 0}, Case{0xFF, 0}}) {
    SCOPED_TRACE(int(c.Default));
    Reset();
    UseEntries(3);
    PoisonSlotsAfter(3);
    SetOptions(0x60, c.Default, 0);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    ExpectMarkerOn(c.Selection);
    ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
    ExpectBooted(c.Selection + 1);
  }
}

struct NavigationCase {
  int Entries;
  uint8_t Default;
  std::vector<uint16_t> Keys;
  int Selection;
};

void PrintTo(const NavigationCase& c, std::ostream* os) {
  *os << c.Entries << " entries, default " << int(c.Default) << ", keys";
  for (uint16_t key : c.Keys) *os << " " << std::hex << key << std::dec;
  *os << " -> selection " << c.Selection;
}

class BootManagerNavigationTest : public BootManagerTest,
                                  public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(BootManagerNavigationTest, UpAndDownWrapAndEnterBoots) {
  const NavigationCase& c = GetParam();
  UseEntries(c.Entries);
  SetOptions(0x60, c.Default, 0);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  for (uint16_t key : c.Keys) ASSERT_EQ(Press(key), Stop::kWaitingForTime);
  ExpectMarkerOn(c.Selection);
  EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
  ExpectBooted(c.Selection + 1);
}

using bios_key::kDown;
using bios_key::kUp;

INSTANTIATE_TEST_SUITE_P(
    Keys, BootManagerNavigationTest,
    ::testing::Values(NavigationCase{3, 0, {}, 0}, NavigationCase{3, 0, {kDown}, 1},
                      NavigationCase{3, 0, {kUp}, 2}, NavigationCase{3, 2, {kDown}, 0},
                      NavigationCase{3, 1, {kUp, kUp}, 2},
                      NavigationCase{3, 0, {kDown, kDown, kDown, kDown}, 1},
                      NavigationCase{1, 0, {kUp}, 0}, NavigationCase{1, 0, {kDown}, 0},
                      NavigationCase{12, 0, {kUp}, 11}, NavigationCase{12, 11, {kDown}, 0},
                      NavigationCase{
                          2, 0, {bios_key::kSpace, bios_key::kEscape, bios_key::kLeft}, 0}));

TEST_F(BootManagerTest, ReservesTheLastRecordsForTheFrameEvenWithoutEndMark) {
  // Twelve entries end in the bottom frame in record 13. A damaged image that has entry lines in
  // records 1 to 13 and no end mark still offers twelve entries, never slot 13.
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    Reset();
    UseEntries(12);
    if (damaged) {
      PutEntryLine(manager_, 13, "Not an entry");
      manager_[0x5E6] = 'X';
      PoisonSlotsAfter(12);
    }
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    EXPECT_EQ(bios_->Text(16, 21, 9), "System 12");
    EXPECT_EQ(bios_->Text(17, kMenuColumn, 47),
              damaged ? EntryLineText("Not an entry") : Frame('\xC8', '\xCD', '\xBC'));
    EXPECT_EQ(bios_->Row(18), std::string(80, ' '));
    ASSERT_EQ(Press(kUp), Stop::kWaitingForTime);
    EXPECT_EQ(MarkerRows(), std::vector<int>{16});
    ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
    ASSERT_EQ(Press(kUp), Stop::kWaitingForTime);
    ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
    ExpectBooted(12);
  }
}

TEST_F(BootManagerTest, FloppyKeysBootDriveZeroOrOneAndWriteNothing) {
  struct Case {
    uint16_t Key;
    uint8_t Drive;
  };
  for (Case c : {Case{bios_key::kA, 0}, Case{bios_key::kShiftA, 0}, Case{bios_key::kCtrlA, 0},
                 Case{bios_key::kAltA, 0}, Case{bios_key::kB, 1}}) {
    SCOPED_TRACE(c.Key);
    Reset();
    UseEntries(2);
    AttachFloppies();
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
    ASSERT_EQ(Press(c.Key), Stop::kBootSector);
    ExpectHandOver(c.Drive);
    EXPECT_EQ(bios_->ReadMemory(kBootBuffer, 512),
              ToVector(MakeBootSector(uint8_t(kFloppyIdBase + c.Drive))));
    const TestBios::TDiskCall& read = bios_->DiskCalls().back();
    EXPECT_EQ(read.Function, 0x02);
    EXPECT_EQ(read.Count, 1);
    EXPECT_EQ(read.Dx, c.Drive);
    EXPECT_EQ(read.Cx, 0x0001);
    EXPECT_EQ(read.Bx, 0x7C00);
    EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
    ExpectSectorOneUnchanged();
  }
}

TEST_F(BootManagerTest, UnreadableFloppyShowsTheErrorScreen) {
  // No disk in drive A: five attempts, then the error screen instead of a jump into whatever
  // the buffer holds; a key brings the menu back.
  UseEntries(1);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ASSERT_EQ(Press(bios_key::kA), Stop::kWaitingForKey);
  ExpectErrorScreen(kDiskProblem);
  EXPECT_EQ(bios_->CountDiskCalls(0x02, 0x00), 5);
  EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x00), 5);
  ExpectSectorOneUnchanged();
  ASSERT_EQ(Press(bios_key::kEscape), Stop::kWaitingForTime);
  ExpectMenu(1);
  ExpectMarkerOn(0);
}

TEST_F(BootManagerTest, CountdownStepsEveryNineteenTicksAndKeysDoNotRestartIt) {
  UseEntries(2);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ASSERT_EQ(Tick(18), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "  ");
  ASSERT_EQ(Tick(1), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "59");
  ASSERT_EQ(Tick(10), Stop::kWaitingForTime);
  ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
  ASSERT_EQ(Tick(8), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "59");
  ASSERT_EQ(Tick(1), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "58");
  // A step that comes late is one step, and the next counts from it.
  ASSERT_EQ(Tick(50), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "57");
  ASSERT_EQ(Tick(18), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "57");
  ExpectMarkerOn(1);
}

TEST_F(BootManagerTest, CountdownRunsDownAndBootsTheEntryUnderTheMarker) {
  for (int autoboot : {1, 5, 10, 60, 99}) {
    SCOPED_TRACE(autoboot);
    Reset();
    UseEntries(3);
    SetOptions(uint8_t((autoboot / 10) << 4 | (autoboot % 10)), 2, 0);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    ASSERT_EQ(Press(kUp), Stop::kWaitingForTime);
    for (int shown = autoboot - 1; shown >= 1; --shown) {
      ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime) << shown;
      ASSERT_EQ(Digits(), ShownDigits(shown));
    }
    EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
    ASSERT_EQ(Tick(kStepTicks), Stop::kBootSector);
    ExpectBooted(2);
  }
}

TEST_F(BootManagerTest, StepAcrossMidnightWaitsUntilTheLowWordPassesTheReference) {
  // The reference's low word is 00A6h; after midnight the low word starts again from 0, so the
  // difference is negative until it is more than 18 past 00A6h again.
  start_ticks_ = kTicksPerDay - 10;
  UseEntries(1);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ASSERT_EQ(Tick(15), Stop::kWaitingForTime);
  EXPECT_EQ(bios_->Ticks(), 5u);
  EXPECT_EQ(Digits(), "  ");
  ASSERT_EQ(Tick(0xA6 + 18 - 5), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "  ");
  ASSERT_EQ(Tick(1), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "59");
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "58");
}

TEST_F(BootManagerTest, ThrubootStartsASingleEntryAtOnce) {
  UseEntries(1);
  SetOptions(0x60, 0, 1);
  ASSERT_EQ(PowerOn(), Stop::kBootSector);
  ExpectBooted(1);
  // The menu was drawn (seven lines of 47 characters), then the screen cleared for the boot;
  // no marker, no countdown, no key.
  EXPECT_EQ(bios_->CountCalls(0x10, 0x0E), 7 * 47);
  for (const TestBios::TCall& call : bios_->Calls()) {
    if (call.Vector == 0x10 && call.Ax >> 8 == 0x0E) {
      EXPECT_NE(call.Ax & 0xFF, 0xF0) << "a marker was drawn";
    }
  }
  EXPECT_EQ(bios_->CountCalls(0x16, 0x01), 0);
  EXPECT_EQ(bios_->CountCalls(0x16, 0x00), 0);
  EXPECT_EQ(bios_->CountCalls(0x1A, 0x00), 0);
}

TEST_F(BootManagerTest, ThrubootNeedsExactlyOneEntryAndTheFlagOn) {
  struct Case {
    int Entries;
    uint8_t Flag;
  };
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.Entries * 10 + c.Flag);
    Reset();
    UseEntries(c.Entries);
    SetOptions(0x60, 0, c.Flag);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    ExpectMarkerOn(0);
    ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
    EXPECT_EQ(Digits(), "59");
  }
}

TEST_F(BootManagerTest, RetriesTheWriteOfSectorOne) {
  for (int failures = 1; failures <= 4; ++failures) {
    SCOPED_TRACE(failures);
    Reset();
    UseEntries(2);
    bios_->FailTransfers(0x80, 0x03, failures);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
    ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
    EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), failures + 1);
    EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x80), failures);
    TSector expected = mbr_;
    PutBootSlot(expected, 2, entries_[1]);
    EXPECT_EQ(GetSector(bios_->Disk(0x80), kGeometry, {0, 0, 1}), expected);
    EXPECT_EQ(bios_->ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(EntryId(2))));
  }
}

TEST_F(BootManagerTest, FailedWriteShowsTheErrorScreenAndRestarts) {
  UseEntries(3);
  SetOptions(0x60, 1, 0);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
  bios_->FailTransfers(0x80, 0x03, 5);
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kWaitingForKey);
  ExpectErrorScreen(kDiskProblem);
  EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 5);
  EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x80), 5);
  EXPECT_EQ(bios_->CountDiskCalls(0x02, 0x80), 2) << "the loader's read and the boot sector";
  EXPECT_EQ(bios_->ReadMemory(kLastSelection, 16), ToVector(entries_[2]))
      << "the copy stays in memory";
  ExpectSectorOneUnchanged();

  // The restart draws the same menu, puts the marker on the default entry and counts from the
  // autoboot time again.
  ASSERT_EQ(Press(bios_key::kEscape), Stop::kWaitingForTime);
  ExpectMenu(3);
  ExpectMarkerOn(1);
  EXPECT_EQ(Digits(), "  ");
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "59");
  ASSERT_EQ(Press(kUp), Stop::kWaitingForTime);
  ASSERT_EQ(Press(kUp), Stop::kWaitingForTime);
  ExpectMarkerOn(2);  // Up from the first entry: the same highest index
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
  EXPECT_EQ(bios_->ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(EntryId(3))));
  TSector expected = mbr_;
  PutBootSlot(expected, 2, entries_[2]);
  EXPECT_EQ(GetSector(bios_->Disk(0x80), kGeometry, {0, 0, 1}), expected);
}

TEST_F(BootManagerTest, BootSectorWithoutSignatureShowsTheErrorScreen) {
  signature_ = false;
  UseEntries(2);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kWaitingForKey);
  ExpectErrorScreen(kNoLoader);
  // The entry is not recorded: sector 1 is not written, the last selection stays in memory too.
  EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
  ExpectSectorOneUnchanged();
  EXPECT_EQ(bios_->ReadMemory(kLastSelection, 16), ToVector(BootSlot(mbr_, 2)));
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kWaitingForTime);
  ExpectMenu(2);
  ExpectMarkerOn(0);
}

TEST_F(BootManagerTest, RetriesTheReadOfTheBootSector) {
  for (int failures = 1; failures <= 4; ++failures) {
    SCOPED_TRACE(failures);
    Reset();
    UseEntries(2);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    bios_->FailTransfers(0x80, 0x02, failures);
    ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
    EXPECT_EQ(bios_->CountDiskCalls(0x02, 0x80), 1 + failures + 1);
    EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x80), failures);
    ExpectBooted(1);
  }
}

TEST_F(BootManagerTest, UnreadableBootSectorShowsTheErrorScreenAndIsNotRecorded) {
  // The countdown ends on an entry whose boot sector cannot be read: five attempts, the error
  // screen, sector 1 untouched. After the key the menu counts down again; the entry is booted
  // once it can be read, and only then recorded.
  UseEntries(3);
  SetOptions(0x02, 1, 0);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  bios_->FailTransfers(0x80, 0x02, 5);
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForKey);
  ExpectErrorScreen(kDiskProblem);
  EXPECT_EQ(bios_->CountDiskCalls(0x02, 0x80), 1 + 5);
  EXPECT_EQ(bios_->CountDiskCalls(0x00, 0x80), 5);
  EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
  ExpectSectorOneUnchanged();
  EXPECT_EQ(bios_->ReadMemory(kLastSelection, 16), ToVector(BootSlot(mbr_, 2)));
  for (const TestBios::TDiskCall& call : bios_->DiskCalls()) {
    if (call.Function == 0x02 && call.Bx == 0x7C00) {
      EXPECT_EQ(call.Dx, EntryDx(entries_[1]));
      EXPECT_EQ(call.Cx, EntryCx(entries_[1]));
    }
  }

  // The error screen waits for the key: time alone does nothing.
  ASSERT_EQ(Tick(10 * kStepTicks), Stop::kWaitingForKey);
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kWaitingForTime);
  ExpectMenu(3);
  ExpectMarkerOn(1);
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  ASSERT_EQ(Tick(kStepTicks), Stop::kBootSector);
  ExpectBooted(2);
}

TEST_F(BootManagerTest, ThrubootIntoABadBootSectorFallsBackOnTheMenu) {
  // Thruboot tries the single entry once per power-on. After the error screen the menu stays,
  // so the floppy keys can be reached, and the countdown tries the entry again.
  struct Case {
    bool Signature;
    int ReadFailures;
    const std::string* Message;
  };
  for (Case c : {Case{false, 0, &kNoLoader}, Case{true, 5, &kDiskProblem}}) {
    SCOPED_TRACE(*c.Message);
    Reset();
    signature_ = c.Signature;
    UseEntries(1);
    AttachFloppies();
    SetOptions(0x01, 0, 1);
    bios_->FailTransfersAt(0x80, 0x02, EntryCx(entries_[0]), EntryDx(entries_[0]), c.ReadFailures);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForKey);
    ExpectErrorScreen(*c.Message);
    EXPECT_EQ(bios_->CountCalls(0x16, 0x01), 0);
    ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
    ExpectMenu(1);
    ExpectMarkerOn(0);
    if (c.Signature) {
      // The entry can be read again: the countdown boots it.
      ASSERT_EQ(Tick(kStepTicks), Stop::kBootSector);
      ExpectBooted(1);
      continue;
    }
    ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForKey);
    ExpectErrorScreen(*c.Message);
    ASSERT_EQ(Press(kDown), Stop::kWaitingForTime);
    ASSERT_EQ(Press(bios_key::kB), Stop::kBootSector);
    ExpectHandOver(1);
    EXPECT_EQ(bios_->CountDiskCalls(0x03, 0x80), 0);
    ExpectSectorOneUnchanged();
  }
}

TEST_F(BootManagerTest, WithoutEntriesOnlyTheFloppyKeysAct) {
  SetOptions(0x03, 0, 1);
  PoisonSlotsAfter(0);
  AttachFloppies();
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ExpectMenu(0);
  EXPECT_TRUE(MarkerRows().empty());
  std::string frame_row = bios_->Row(5);
  for (uint16_t key : {kUp, kDown, bios_key::kEnter, kUp}) {
    ASSERT_EQ(Press(key), Stop::kWaitingForTime);
    EXPECT_EQ(bios_->Row(5), frame_row) << "neither marker nor eraser on the frame";
  }
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 2");
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 1");
  // The end of the countdown has nothing to boot: it shows zero and stays there.
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 0");
  ASSERT_EQ(Tick(10 * kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 0");
  EXPECT_EQ(bios_->DiskCalls().size(), 1u) << "only the loader's read";
  ExpectMenu(0);
  ASSERT_EQ(Press(bios_key::kB), Stop::kBootSector);
  ExpectHandOver(1);
  EXPECT_EQ(bios_->ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(kFloppyIdBase + 1)));
  ExpectSectorOneUnchanged();
  ExpectNoPoisonRead();
}

TEST_F(BootManagerTest, AutobootTimeThatIsZeroOrNotBcdCountsDownFromSixty) {
  struct Case {
    uint8_t Stored;
    int From;
  };
  for (Case c : {Case{0x00, 60}, Case{0x0A, 60}, Case{0x5F, 60}, Case{0xA0, 60}, Case{0x9A, 60},
                 Case{0xFF, 60}, Case{0x99, 99}, Case{0x09, 9}, Case{0x90, 90}}) {
    SCOPED_TRACE(int(c.Stored));
    Reset();
    UseEntries(2);
    SetOptions(c.Stored, 1, 0);
    ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
    ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
    EXPECT_EQ(Digits(), ShownDigits(c.From - 1));
    ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
    EXPECT_EQ(Digits(), ShownDigits(c.From - 2));
    EXPECT_EQ(bios_->ReadMemory(kManager + mgr_offset::kAutobootTime, 1)[0], c.Stored)
        << "the stored byte is left as it is";
  }
  // The whole countdown of a zero byte: sixty steps, then the default entry boots.
  Reset();
  UseEntries(2);
  SetOptions(0x00, 1, 0);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  for (int shown = 59; shown >= 1; --shown) {
    ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime) << shown;
    ASSERT_EQ(Digits(), ShownDigits(shown));
  }
  ASSERT_EQ(Tick(kStepTicks), Stop::kBootSector);
  ExpectBooted(2);
}

TEST_F(BootManagerTest, LineWithoutAUsedSlotCannotBeBooted) {
  // Three lines, but slot 3 is free: neither Enter nor the end of the countdown on line 3 reads
  // or writes anything, and boot-table slot 2 keeps the last selection.
  UseEntries(3);
  PutPrimarySlot(mbr_, 3, TEntryBytes{});
  SetOptions(0x02, 2, 0);
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ExpectMenu(3);
  ExpectMarkerOn(2);
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kWaitingForTime);
  ExpectMarkerOn(2);
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 1");
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 0");
  ASSERT_EQ(Tick(5 * kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), " 0");
  EXPECT_EQ(bios_->DiskCalls().size(), 1u) << "only the loader's read";
  EXPECT_EQ(bios_->ReadMemory(kLastSelection, 16), ToVector(BootSlot(mbr_, 2)));
  ExpectSectorOneUnchanged();
  // The entries with a slot behind them still boot.
  ASSERT_EQ(Press(kUp), Stop::kWaitingForTime);
  ASSERT_EQ(Press(bios_key::kEnter), Stop::kBootSector);
  ExpectBooted(2);
}

TEST_F(BootManagerTest, ThrubootOfALineWithoutAUsedSlotShowsTheMenu) {
  UseEntries(1);
  PutPrimarySlot(mbr_, 1, TEntryBytes{});
  SetOptions(0x60, 0, 1);
  AttachFloppies();
  ASSERT_EQ(PowerOn(), Stop::kWaitingForTime);
  ExpectMenu(1);
  ExpectMarkerOn(0);
  ASSERT_EQ(Tick(kStepTicks), Stop::kWaitingForTime);
  EXPECT_EQ(Digits(), "59");
  EXPECT_EQ(bios_->DiskCalls().size(), 1u) << "only the loader's read";
  ASSERT_EQ(Press(bios_key::kA), Stop::kBootSector);
  ExpectHandOver(0);
  ExpectSectorOneUnchanged();
}

// A power loss or a reset can only leave states that the disk calls made so far produced:
// between two calls nothing changes the disk. So the power is cut before each call in turn,
// and once not at all; every disk left behind must hold the old or the new sector 1, untouched
// sectors 2 to 5, and boot, through the boot manager and through the loader's fallback.
TEST_F(BootManagerTest, PowerCutAtAnyPointLeavesADiskThatBoots) {
  struct Case {
    const char* Name;
    int ReadFailures;
    int WriteFailures;
  };
  for (Case c : {Case{"clean", 0, 0}, Case{"read retried", 2, 0}, Case{"write retried", 0, 3},
                 Case{"write failed", 0, 5}}) {
    SCOPED_TRACE(c.Name);
    const TEntryBytes old_last = MakeEntry(0x80, kOldLastStart);
    bool finished = false;
    for (size_t cut = 0; !finished; ++cut) {
      SCOPED_TRACE(cut);
      Reset();
      UseEntries(3);
      SetOptions(0x60, 0, 0);
      bios_->FailTransfersAt(0x80, 0x02, EntryCx(entries_[1]), EntryDx(entries_[1]),
                             c.ReadFailures);
      bios_->FailTransfers(0x80, 0x03, c.WriteFailures);
      bios_->CutPowerBeforeDiskCall(cut);
      Stop stop = PowerOn();
      if (stop == Stop::kWaitingForTime) stop = Press(kDown);
      if (stop == Stop::kWaitingForTime) stop = Press(bios_key::kEnter);
      finished = stop != Stop::kPowerCut;
      if (finished) {
        EXPECT_EQ(stop, c.WriteFailures < 5 ? Stop::kBootSector : Stop::kWaitingForKey);
        EXPECT_EQ(bios_->DiskCalls().size(), cut) << "every call had its cut";
      }

      const std::vector<uint8_t> left = bios_->Disk(0x80);
      TSector chosen = mbr_;
      PutBootSlot(chosen, 2, entries_[1]);
      const TSector sector1 = GetSector(left, kGeometry, {0, 0, 1});
      const bool is_new = sector1 == chosen;
      EXPECT_TRUE(sector1 == mbr_ || is_new) << "sector 1 is neither the old nor the new one";
      EXPECT_EQ(is_new, finished && c.WriteFailures < 5);
      EXPECT_TRUE(std::equal(disk_.begin() + 512, disk_.end(), left.begin() + 512))
          << "only sector 1 may change";

      // The boot manager starts from that disk and boots its default entry.
      TestBios manager_boot;
      manager_boot.AttachDisk(0x80, kGeometry, left);
      manager_boot.SetTicks(start_ticks_);
      ASSERT_EQ(manager_boot.PowerOn(), Stop::kWaitingForTime);
      EXPECT_EQ(manager_boot.Text(5, 21, 8), "System 1");
      manager_boot.PushKey(bios_key::kEnter);
      ASSERT_EQ(manager_boot.Continue(), Stop::kBootSector);
      EXPECT_EQ(manager_boot.ReadMemory(kBootBuffer, 512), ToVector(MakeBootSector(EntryId(1))));

      // Without the boot manager, the loader boots the last selection the disk holds.
      TestBios fallback;
      fallback.AttachDisk(0x80, kGeometry, left);
      fallback.FailTransfers(0x80, 0x02, 5);
      ASSERT_EQ(fallback.PowerOn(), Stop::kWaitingForKey);
      fallback.PushKey(bios_key::kEnter);
      ASSERT_EQ(fallback.Continue(), Stop::kBootSector);
      EXPECT_EQ(fallback.ReadMemory(kBootBuffer, 512),
                ToVector(is_new ? MakeBootSector(EntryId(2)) : MakeBootSector(kOldLastId)));
      EXPECT_EQ(fallback.ReadMemory(kLastSelection, 16), ToVector(is_new ? entries_[1] : old_last));
    }
  }
}

}  // namespace
}  // namespace veldor::boot_test

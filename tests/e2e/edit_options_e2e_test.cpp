// The Edit partition and Options dialogs end to end: veldor in a real terminal changes an
// entry, or the boot manager's options, a person's keys at a time; Save writes the image; the
// bytes on the image are then what was typed. The options are then booted for real: QEMU starts
// the image, the boot manager's marker stands on the chosen default entry, the countdown runs
// from the chosen time and the entry's own boot sector runs.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/input_fields.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/pairing_record.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

using namespace std::chrono_literals;

const TDriveGeometry kGeometry = GeometryFromCounts(kTestGeometry);
const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);  // from sector 63
const TPartitionEntry kNt = CylinderEntry(0x07, 20, 39);  // from sector 20160

TTestDisk InstalledTwo() {
  return InstalledDisk({{kDos, "DOS 6.22"}, {kNt, "Windows NT"}}, {});
}

TPartitionEntry Marked(TPartitionEntry e) {
  e.BootIndicator = 0x80;
  return e;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The upper list's line i (rows 3 to 15, text from column 4).
std::string PrimaryLine(const TTerminal& t, int i) {
  return TrimRight(t.Text(3 + i, 4, 58));
}

// A button whose label is drawn in dark grey straight on the dialog's grey is greyed.
bool GreyedAt(const TTerminal& t, int row, int col) {
  const TCell c = t.Cell(row, col);
  return c.Foreground == 8 && c.Background == 7;
}

// Focuses line i of the upper list: from the first button, Shift-Tab twice reaches it.
void FocusPrimaryLine(TTerminal& t, int i) {
  t.Press(TKey::BackTab);
  t.Press(TKey::BackTab);
  for (int k = 0; k < i; ++k) t.Press(TKey::Down);
}

// ---- Edit

TEST(EditPartitionE2E, NameAddressAndTypeReachTheImage) {
  TVeldorSession s{InstalledTwo()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  const TManagerImage before = ReadManager(s.Image());
  FocusPrimaryLine(t, 1);
  ASSERT_TRUE(OpenEditDialog(t));
  // The dialog opens with the entry's name, address and type, and the bounds of the disk.
  EXPECT_EQ(TrimRight(t.Text(3, 23, 40)), "Windows NT") << t.Dump();
  for (const char* text : {"First Track  20", "First Head  0", "First Sector  1", "Last Track  39",
                           "Last Head  15", "Last Sector  63", "<80", "<16", "<64",
                           "(\xE2\x80\xA2) 07 - HPFS/NTFS", "( ) 06 - Big DOS", "FF - other"})
    EXPECT_TRUE(t.Contains(text)) << text << t.Dump();

  // The name, then the six address fields in their Tab order, then the type.
  for (int i = 0; i < 12; ++i) t.Press(TKey::Backspace);
  t.Type("Spiele \xC3\x84");  // Ä, 8Eh in code page 437
  for (const char* text : {"41", "1", "1", "60", "15", "63"}) {
    t.Press(TKey::Tab);
    Retype(t, text);
  }
  t.Press(TKey::Tab);  // the type items, on the checked one
  t.Press(TKey::Up);
  t.Press(TKey::Space);
  ASSERT_TRUE(t.WaitForText("(\xE2\x80\xA2) 06 - Big DOS")) << t.Dump();
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();

  // 41/1/1 is sector 41391, 60/15/63 sector 61487: 20097 sectors.
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLine(t, 1).find("Spiele") != std::string::npos; }))
      << t.Dump();
  EXPECT_EQ(PrimaryLine(t, 1), "     10048 KB BIGDOS AS Spiele \xC3\x84") << t.Dump();
  EXPECT_EQ(ReadManager(s.Image()), before) << "nothing reaches the disk before Save";

  ASSERT_TRUE(s.Save([&] { return GetEntryName(ReadManager(s.Image()), 2) != "Windows NT"; }));
  ASSERT_TRUE(s.Quit());

  const TManagerImage mi = ReadManager(s.Image());
  const auto record = mi.Record(2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 5, 40),
            "Spiele \x8E" + std::string(32, ' '));
  TManagerImage expected = before;
  SetEntryName(expected, 2, "Spiele \x8E");
  StampPairingRecord(ReadMasterBoot(s.Image()), expected);
  EXPECT_EQ(mi, expected) << "only bytes 5 to 44 of record 2 and the record of the write change";

  const TMasterBoot mb = ReadMasterBoot(s.Image());
  const TPartitionEntry e = mb.PrimarySlot(2);
  EXPECT_EQ(e.BootIndicator, 0x80);
  EXPECT_EQ(e.StartHead, 1);
  EXPECT_EQ(e.StartSector, 1);
  EXPECT_EQ(e.StartCylinder, 41);
  EXPECT_EQ(e.SysType, 0x06);
  EXPECT_EQ(e.EndHead, 15);
  EXPECT_EQ(e.EndSector, 63);
  EXPECT_EQ(e.EndCylinder, 60);
  EXPECT_EQ(e.FirstSector, 41391u);
  EXPECT_EQ(e.SectorCount, 20097u);
  EXPECT_EQ(mb.PrimarySlot(1), Marked(kDos));
}

TEST(EditPartitionE2E, RefusalsKeepTheDialogAndTheOtherTypeIsAskedFor) {
  TVeldorSession s{InstalledTwo()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  FocusPrimaryLine(t, 1);
  ASSERT_TRUE(OpenEditDialog(t));
  // A cylinder the disk does not have: Ok refuses, the dialog stays with the text as typed.
  t.Press(TKey::Tab);
  Retype(t, "80");
  t.PressAlt('o');
  ASSERT_TRUE(DismissRangeError(t));
  EXPECT_TRUE(t.Contains("Edit Partitition")) << t.Dump();
  EXPECT_TRUE(t.Contains("First Track  80")) << t.Dump();

  // Cylinder 19 puts the start on the last cylinder of entry 1: Check reports it, Ok does not.
  t.Click(6, 53);  // the First Track field
  t.Press(TKey::End);
  Retype(t, "19");
  t.PressAlt('h');
  ASSERT_TRUE(DismissMessage(t, "Range mismatch with partition DOS 6.22"));
  EXPECT_TRUE(t.Contains("Edit Partitition")) << t.Dump();

  // The other type: the prompt proposes 00h for an entry of a listed type; 1G, no hexadecimal
  // number, is refused and asked again, 0Bh is taken.
  t.Click(19, 21);  // the item "FF - other" on the last row of the type items
  ASSERT_TRUE(t.WaitForText("(\xE2\x80\xA2) FF - other")) << t.Dump();
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForText("Enter partition id")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("Enter partition id  00h")) << t.Dump();
  Retype(t, "1G");
  t.Press(TKey::Enter);
  ASSERT_TRUE(DismissMessage(t, "Illegal character in input field"));
  t.Settle();
  ASSERT_TRUE(t.Contains("Enter partition id  00h")) << t.Dump();
  Retype(t, "0Bh");
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();

  // 19/0/1 is sector 19152, the end stays 39/15/63 (40319): 21168 sectors.
  ASSERT_TRUE(t.WaitUntil([&] { return PrimaryLine(t, 1).find("FAT32") != std::string::npos; }))
      << t.Dump();
  EXPECT_EQ(PrimaryLine(t, 1), "     10584 KB FAT32 AS Windows NT") << t.Dump();
  ASSERT_TRUE(s.Save([&] { return ReadMasterBoot(s.Image()).PrimarySlot(2).SysType == 0x0B; }));
  ASSERT_TRUE(s.Quit());
  const TPartitionEntry e = ReadMasterBoot(s.Image()).PrimarySlot(2);
  EXPECT_EQ(e.StartCylinder, 19);
  EXPECT_EQ(e.FirstSector, 19152u);
  EXPECT_EQ(e.SectorCount, 21168u);
  EXPECT_EQ(GetEntryName(ReadManager(s.Image()), 2), "Windows NT");
}

// ---- Options

TEST(EditPartitionE2E, AfterARefusalTheKeysStillGoToTheDialogAndThenToTheMainWindow) {
  TVeldorSession s{InstalledTwo()};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenEditDialog(t));
  // Enter in the First Track field presses Ok, which refuses the cylinder.
  t.Press(TKey::Tab);
  Retype(t, "80");
  t.Press(TKey::Enter);
  ASSERT_TRUE(DismissRangeError(t));
  // The field keeps the focus: what is typed next lands in it.
  t.Press(TKey::Backspace);
  t.Type("7");
  ASSERT_TRUE(t.WaitForText("First Track  87")) << t.Dump();
  // Esc ends the dialog, and the main window's keys work again.
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  t.Settle();
  t.PressAlt('e');
  ASSERT_TRUE(t.WaitForText("Edit Partitition")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadMasterBoot(s.Image()).PrimarySlot(1), kDos);
}

// ---- Options

TEST(OptionsE2E, AStoredDefaultOfTwelveMarksNoItemAndAltXOrF10OnlyCloseTheDialog) {
  TTestDisk disk = InstalledTwo();
  disk.Manager.Bytes[0x284] = 12;
  TVeldorSession s{disk};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenOptionsDialog(t));
  EXPECT_FALSE(t.Contains("(\xE2\x80\xA2)")) << t.Dump();
  for (const char* text : {"( ) DOS 6.22", "( ) Windows NT", "( ) unused"})
    EXPECT_TRUE(t.Contains(text)) << text << t.Dump();
  // OK (Enter in the autoboot line) is refused until another item is chosen; the autoboot
  // line keeps the focus.
  t.Press(TKey::Enter);
  ASSERT_TRUE(DismissMessage(t, "You have selected an unused partition as default"));
  // The field's text is still selected: End keeps it for editing.
  t.Press(TKey::End);
  t.Press(TKey::Backspace);
  ASSERT_TRUE(t.WaitForText("Autoboot after 6  ")) << t.Dump();

  // Alt-X and F10 end the dialog only: the program goes on, its keys work, and the About box
  // does not open.
  t.PressAlt('x');
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Running());
  ASSERT_TRUE(OpenOptionsDialog(t));
  EXPECT_TRUE(t.Contains("Autoboot after 60 seconds")) << t.Dump();  // nothing was stored
  t.Press(TKey::F10);
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();
  t.Settle();
  EXPECT_FALSE(t.Contains("About...")) << t.Dump();
  EXPECT_TRUE(t.Running());
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadManager(s.Image()).Bytes[0x284], 12);
  EXPECT_EQ(ReadManager(s.Image()).Bytes[0x283], 0x60);
}

// ---- Options and the boot

// A boot sector that prints its text through the BIOS and halts.
std::vector<uint8_t> MessageBootSector(const std::string& text) {
  std::vector<uint8_t> code = {
      0x31, 0xC0,        // xor ax, ax
      0x8E, 0xD8,        // mov ds, ax
      0xBE, 0x18, 0x7C,  // mov si, 7C18h (the text)
      0xAC,              // next: lodsb
      0x08, 0xC0,        // or al, al
      0x74, 0x09,        // jz done
      0xB4, 0x0E,        // mov ah, 0Eh
      0xBB, 0x07, 0x00,  // mov bx, 0007h
      0xCD, 0x10,        // int 10h
      0xEB, 0xF2,        // jmp next
      0xF4,              // done: hlt
      0xEB, 0xFD,        // jmp done
  };
  for (const char c : text) code.push_back(static_cast<uint8_t>(c));
  code.push_back(0x00);
  code.resize(512);
  code[510] = 0x55;
  code[511] = 0xAA;
  return code;
}

void WriteSector(const std::string& path, uint32_t sector, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), off_t{sector} * 512);
  ::close(fd);
  ASSERT_EQ(n, 512);
}

bool ScreenHas(const std::vector<std::string>& screen, const std::string& text) {
  return std::any_of(screen.begin(), screen.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

constexpr const char* kFirstBooted = "VELDOR E2E FIRST ENTRY BOOTED";
constexpr const char* kSecondBooted = "VELDOR E2E SECOND ENTRY BOOTED";

// The Options dialog: rows 2 to 22, columns 10 to 64. OK stands on row 4, its "K" in column 56.
constexpr int kOkRow = 4, kOkCol = 56;

TEST(OptionsE2E, FiveSecondsAndTheSecondEntryAreSavedAndBooted) {
  TVeldorSession s{InstalledTwo()};
  WriteSector(s.Image(), 63, MessageBootSector(kFirstBooted));
  WriteSector(s.Image(), 20160, MessageBootSector(kSecondBooted));
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenOptionsDialog(t));
  // The template's options: 60 seconds, the first entry, thruboot off; the items are named
  // after the upper list.
  for (const char* text : {"Autoboot after 60 seconds", "(\xE2\x80\xA2) DOS 6.22", "( ) Windows NT",
                           "( ) unused", "[ ] Thruboot Option"})
    EXPECT_TRUE(t.Contains(text)) << text << t.Dump();
  EXPECT_FALSE(GreyedAt(t, kOkRow, kOkCol)) << t.Dump();

  Retype(t, "5");
  for (int i = 0; i < 4; ++i) t.Press(TKey::Tab);  // past thruboot, OK and Cancel to the items
  t.Press(TKey::Down);
  t.Press(TKey::Space);
  ASSERT_TRUE(t.WaitForText("(\xE2\x80\xA2) Windows NT")) << t.Dump();
  t.Press(TKey::Tab);    // round to the autoboot line
  t.Press(TKey::Enter);  // presses OK
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();

  ASSERT_TRUE(s.Save([&] { return ReadManager(s.Image()).Bytes[0x283] == 0x05; }));
  const TManagerImage saved = ReadManager(s.Image());
  EXPECT_EQ(saved.Bytes[0x283], 0x05);
  EXPECT_EQ(saved.Bytes[0x284], 0x01);
  EXPECT_EQ(saved.Bytes[0x285], 0x00);

  // Right after Save, OK is greyed: Enter does nothing, Esc closes.
  ASSERT_TRUE(OpenOptionsDialog(t));
  EXPECT_TRUE(t.Contains("Autoboot after 5  seconds")) << t.Dump();
  EXPECT_TRUE(GreyedAt(t, kOkRow, kOkCol)) << t.Dump();
  ASSERT_TRUE(EnterKeepsOptionsOpenEscCloses(t));
  ASSERT_TRUE(s.Quit());

  const std::optional<std::string> qemu = FindProgram("qemu-system-i386");
  if (!qemu) GTEST_SKIP() << "qemu-system-i386 is not installed (scripts/install-deps installs it)";
  TTestDir work;
  QemuMachine machine(*qemu, s.Image(), {80, 16, 63}, work);
  std::string error;
  ASSERT_TRUE(machine.Connect(20s, error)) << error;

  // The menu: entry k on row 4 + k, its marker in columns 18 and 19, the countdown digits in
  // columns 47 and 48 of row 3.
  auto menuUp = [](const std::vector<std::string>& screen) {
    return screen[3].find("Autoboot des Systemes in") != std::string::npos;
  };
  // The screen is read while the boot manager may still be drawing: wait until the line of the
  // second entry stands complete with its marker before looking at it.
  auto menuDrawn = [&](const std::vector<std::string>& screen) {
    return menuUp(screen) && screen[6].substr(18, 13) == "\xF0> Windows NT";
  };
  ASSERT_TRUE(machine.WaitForScreen(menuDrawn, 30s)) << "no menu:\n" << machine.ScreenText();
  std::vector<std::string> screen = machine.Screen();
  EXPECT_EQ(screen[6].substr(18, 2), "\xF0>") << machine.ScreenText();
  EXPECT_EQ(screen[5].substr(18, 2), "  ") << machine.ScreenText();
  EXPECT_EQ(screen[6].substr(21, 10), "Windows NT") << machine.ScreenText();

  // Every countdown value shown, in order, until the entry's boot sector runs; no key is sent.
  std::vector<std::string> shown;
  const bool booted = machine.WaitForScreen(
      [&](const std::vector<std::string>& now) {
        if (ScreenHas(now, kSecondBooted) || ScreenHas(now, kFirstBooted)) return true;
        if (menuUp(now)) {
          const std::string digits = now[3].substr(47, 2);
          if (shown.empty() || shown.back() != digits) shown.push_back(digits);
          EXPECT_EQ(now[6].substr(18, 2), "\xF0>");
        }
        return false;
      },
      30s);
  std::vector<std::string> last = machine.Screen();
  machine.Quit();
  ASSERT_TRUE(booted) << "nothing booted:\n" << machine.ScreenText();
  EXPECT_TRUE(ScreenHas(last, kSecondBooted));
  EXPECT_FALSE(ScreenHas(last, kFirstBooted));
  // Blank at first, then four steps shown; the fifth boots.
  EXPECT_EQ(shown, (std::vector<std::string>{"  ", " 4", " 3", " 2", " 1"}));

  // The boot manager recorded the booted entry as the last selection in boot-table slot 2.
  const TMasterBoot mb = ReadMasterBoot(s.Image());
  EXPECT_EQ(mb.BootSlot(2), mb.PrimarySlot(2));
  EXPECT_EQ(mb.PrimarySlot(2), Marked(kNt));
}

}  // namespace
}  // namespace veldor::e2e

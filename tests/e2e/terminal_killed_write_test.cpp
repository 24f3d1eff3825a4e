// veldor killed for real between two of its writes of track 0 (strace delivers SIGKILL when the
// program enters its n-th pwrite), then started again on the same image: the disk it left
// starts as before, and the new start says that track 0 is half-written and, on Yes, writes it
// whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/run_program.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/half_written.h"
#include "trackzero/table_lines.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

const char* kStrace = "/usr/bin/strace";

class KilledWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  }

  std::string Image() const { return dir_.File("disk.img"); }
  std::vector<std::string> VeldorArgs() const {
    return {"--geometry", GeometryArgument(), Image()};
  }
  TTerminalOptions Options() const {
    TTerminalOptions o;
    o.WorkingDirectory = dir_.Path();
    return o;
  }
  // veldor under strace, killed as it enters its n-th positioned write.
  std::unique_ptr<TTerminal> KilledAtWrite(int n) { return SignalledAtWrite(n, "SIGKILL"); }
  // The same with another signal.
  std::unique_ptr<TTerminal> SignalledAtWrite(int n, const std::string& signal) {
    std::vector<std::string> args = {
        "-f",        "-qq",
        "-o",        "/dev/null",
        "-e",        "trace=pwrite64",
        "-e",        "inject=pwrite64:signal=" + signal + ":when=" + std::to_string(n),
        VeldorPath()};
    for (const std::string& a : VeldorArgs()) args.push_back(a);
    return std::make_unique<TTerminal>(kStrace, args, Options());
  }

  // The next start: the question about the half-written track 0, answered Yes.
  void StartAgainAndWriteWhole(const std::string& expectedLine) {
    TTerminal t{VeldorPath(), VeldorArgs(), Options()};
    ASSERT_TRUE(t.WaitForText("half-written")) << t.Dump();
    t.Settle();
    t.Type("y");
    ASSERT_TRUE(t.WaitForTextGone("half-written")) << t.Dump();
    ASSERT_TRUE(t.WaitForText(expectedLine)) << t.Dump();
    t.Settle();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }

  // --list and --json of the disk: both say whether track 0 is half-written, and exit 1 when it
  // is.
  void ExpectListingSays(bool halfWritten) {
    const TCapturedRun text =
        RunCaptured({VeldorPath(), "--list", "--geometry", GeometryArgument(), Image()});
    EXPECT_EQ(text.ExitCode, halfWritten ? 1 : 0) << text.Err;
    EXPECT_EQ(text.Out.find("Track 0:       half-written, as a program stopped between its "
                            "writes leaves it") != std::string::npos,
              halfWritten)
        << text.Out;
    EXPECT_NE(text.Out.find("Boottable"), std::string::npos) << "the listing is printed";
    const TCapturedRun json =
        RunCaptured({VeldorPath(), "--json", "--geometry", GeometryArgument(), Image()});
    EXPECT_EQ(json.ExitCode, halfWritten ? 1 : 0) << json.Err;
    EXPECT_NE(json.Out.find(std::string("\"halfwritten\": ") + (halfWritten ? "true" : "false")),
              std::string::npos)
        << json.Out;
  }

  // A start that finds nothing to complete.
  void StartAgainQuietly() {
    TTerminal t{VeldorPath(), VeldorArgs(), Options()};
    ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
    t.Settle();
    EXPECT_FALSE(t.Contains("half-written")) << t.Dump();
    t.PressAlt('x');
    ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
  }

  // Three entries in the menu: DOS, NT and Linux.
  void WriteThreeEntryDisk() {
    WriteImage(Image(), InstalledDisk({{CylinderEntry(0x06, 1, 19), "DOS"},
                                       {CylinderEntry(0x07, 20, 39), "NT"},
                                       {CylinderEntry(0x83, 40, 79), "Linux"}},
                                      {}));
  }

  // On that disk: the first entry removed, answering its question, then Save.
  static void RemoveDosAndSave(TTerminal& t) {
    ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
    ASSERT_TRUE(t.WaitForText(" AS DOS")) << t.Dump();
    t.Settle();
    ASSERT_TRUE(RemoveFocusedEntry(t));
    ASSERT_TRUE(t.WaitForTextGone(" AS DOS")) << t.Dump();
    t.Settle();
    t.PressAlt('s');
  }

  // The disk as that Save leaves it: NT and Linux in the menu and in the first two primary slots,
  // the third one free.
  void ExpectDosRemoved() {
    const TMasterBoot mb = ReadMasterBoot(Image());
    const TManagerImage mi = ReadManager(Image());
    EXPECT_EQ(CountPrimaryEntries(mi), 2);
    EXPECT_EQ(GetEntryName(mi, 1), "NT");
    EXPECT_EQ(GetEntryName(mi, 2), "Linux");
    EXPECT_EQ(mb.PrimarySlot(1).SysType, 0x07);
    EXPECT_EQ(mb.PrimarySlot(2).SysType, 0x83);
    EXPECT_FALSE(mb.PrimarySlot(3).Used());
  }

  TTestDir dir_;
};

TEST_F(KilledWrite, InstallKilledBeforeSector1StartsAsBeforeAndIsCompletedAtTheNextStart) {
  WriteImage(Image(), PlainDisk({CylinderEntry(0x01, 1, 39), CylinderEntry(0x01, 40, 79)}));
  const TMasterBoot old = ReadMasterBoot(Image());
  {
    // Sectors 5, 4, 3 and 2 of the boot manager are written; the kill comes at sector 1.
    auto t = KilledAtWrite(5);
    ASSERT_TRUE(t->WaitForText("Boottable")) << t->Dump();
    t->Settle();
    ASSERT_TRUE(OpenInstallDialog(*t));
    ASSERT_TRUE(MoveIntoMenu(*t, 2, "FAT 12"));
    ASSERT_TRUE(SaveOldSectorUntilQuestion(*t));
    t->Type("y");
    ASSERT_EQ(t->WaitForExit(), 128 + SIGKILL) << t->Dump();
  }
  // The old master boot record is untouched, so the disk starts as before; the boot manager
  // lies whole behind it.
  EXPECT_EQ(ReadMasterBoot(Image()), old);
  const TManagerImage written = ReadManager(Image());
  ASSERT_TRUE(IsInstalled(written));
  EXPECT_EQ(CheckTrackZero(old, written).State, THalfWritten::SectorOneMissing);
  ASSERT_NO_FATAL_FAILURE(ExpectListingSays(true));
  EXPECT_EQ(ReadMasterBoot(Image()), old) << "the listing writes nothing";

  ASSERT_NO_FATAL_FAILURE(StartAgainAndWriteWhole("FAT 12 AS  FAT 12"));
  ASSERT_NO_FATAL_FAILURE(ExpectListingSays(false));
  const TMasterBoot mb = ReadMasterBoot(Image());
  EXPECT_TRUE(std::equal(mb.Bytes.begin(), mb.Bytes.begin() + mbr_offset::kLoaderAreaSize,
                         MasterBootTemplate().Bytes.begin()))
      << "the loader is in sector 1";
  EXPECT_TRUE(mb.PrimarySlot(1).Used());
  EXPECT_TRUE(mb.PrimarySlot(2).Used());
  EXPECT_EQ(CheckTrackZero(mb, ReadManager(Image())).State, THalfWritten::None);
  ASSERT_NO_FATAL_FAILURE(StartAgainQuietly());
}

TEST_F(KilledWrite, SaveKilledInsideTheBootManagerIsCompletedAtTheNextStart) {
  WriteThreeEntryDisk();
  {
    // Remove the first entry and Save: sectors 5 and 4 are written, the kill comes at sector 3.
    auto t = KilledAtWrite(3);
    ASSERT_NO_FATAL_FAILURE(RemoveDosAndSave(*t));
    ASSERT_EQ(t->WaitForExit(), 128 + SIGKILL) << t->Dump();
  }
  const TManagerImage half = ReadManager(Image());
  EXPECT_EQ(CheckTrackZero(ReadMasterBoot(Image()), half).State,
            THalfWritten::ManagerPartlyWritten);
  ASSERT_NO_FATAL_FAILURE(ExpectListingSays(true));

  ASSERT_NO_FATAL_FAILURE(StartAgainAndWriteWhole(" AS Linux"));
  ExpectDosRemoved();
  ASSERT_NO_FATAL_FAILURE(StartAgainQuietly());
}

// A quit (Ctrl-\ or kill -QUIT) that comes during a Save waits until the Save has written
// everything; then veldor ends by it, the terminal given back.
TEST_F(KilledWrite, AQuitDuringSaveEndsTheProgramOnlyAfterTheLastWrite) {
  WriteThreeEntryDisk();
  {
    auto t = SignalledAtWrite(1, "SIGQUIT");
    ASSERT_NO_FATAL_FAILURE(RemoveDosAndSave(*t));
    ASSERT_EQ(t->WaitForExit(), 128 + SIGQUIT) << t->Dump();
    t->Pump(100ms);
    EXPECT_FALSE(t->OnAlternateScreen());
  }
  EXPECT_EQ(CheckTrackZero(ReadMasterBoot(Image()), ReadManager(Image())).State,
            THalfWritten::None);
  ExpectDosRemoved();
  ASSERT_NO_FATAL_FAILURE(StartAgainQuietly());
}

}  // namespace
}  // namespace veldor::e2e

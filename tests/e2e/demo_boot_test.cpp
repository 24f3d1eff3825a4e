// scripts/demo prints a QEMU command for booting the demo image once the boot manager is
// installed. Run here exactly as printed, in a terminal and with no display: the menu shows in
// the terminal, Enter boots the first partition, whose boot sector (the one mkfs.fat writes)
// prints its message, and Alt-2 "quit" ends QEMU.
#include <gtest/gtest.h>

#include <fstream>

#include "disk/partition_entry.h"
#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/run_program.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

using namespace std::chrono_literals;

std::string Script(const char* name) {
  return std::string(VELDOR_SOURCE_DIR) + "/scripts/" + name;
}

// Writes track 0 of an installed boot manager over the demo image, with its two partitions
// as the menu's entries, as Install with both moved leaves it.
void InstallOnto(const std::string& image) {
  std::vector<uint8_t> bytes = ReadFileBytes(image);
  ASSERT_GE(bytes.size(), 5u * 512);
  TMasterBoot demo;
  std::copy_n(bytes.begin(), 512, demo.Bytes.begin());
  std::vector<TNamedEntry> entries;
  for (int d = 1; d <= 2; ++d) {
    TPartitionEntry e = demo.BootSlot(d);
    ASSERT_EQ(e.SysType, 0x06) << d;
    e.BootIndicator = 0x80;  // the drive the boot manager reads the entry from
    entries.push_back({e, d == 1 ? "DEMO ONE" : "DEMO TWO"});
  }
  const TTestDisk installed = InstalledDisk(entries, {});
  std::copy(installed.MasterBoot.Bytes.begin(), installed.MasterBoot.Bytes.end(), bytes.begin());
  std::copy(installed.Manager.Bytes.begin(), installed.Manager.Bytes.end(), bytes.begin() + 512);
  WriteFileBytes(image, bytes);
}

TEST(DemoBoot, ThePrintedQemuCommandShowsTheMenuInTheTerminal) {
  for (const char* tool : {"qemu-system-i386", "fdisk", "mkfs.fat"})
    if (!FindProgram(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
  TTestDir dir;
  const std::string image = dir.File("disk.img");
  const TCapturedRun made = RunCaptured({Script("make-demo-image"), image});
  ASSERT_EQ(made.ExitCode, 0) << made.Out << made.Err;
  InstallOnto(image);
  if (HasFatalFailure()) return;

  // The command as scripts/demo prints it.
  const TCapturedRun command = RunCaptured({Script("qemu-command"), image});
  ASSERT_EQ(command.ExitCode, 0) << command.Err;
  ASSERT_FALSE(command.Out.empty());
  const std::vector<uint8_t> demoBytes = ReadFileBytes(Script("demo"));
  const std::string demo(demoBytes.begin(), demoBytes.end());
  EXPECT_NE(demo.find("$(scripts/qemu-command \"$IMAGE\")"), std::string::npos);
  // scripts/demo runs the program this build made.
  EXPECT_NE(demo.find("exec \"$(cat \"$BUILD/veldor-program\")\""), std::string::npos);
  const std::vector<uint8_t> program =
      ReadFileBytes(std::string(VELDOR_BINARY_DIR) + "/veldor-program");
  EXPECT_EQ(std::string(program.begin(), program.end()), VeldorPath() + "\n");

  TTerminalOptions options;
  options.WorkingDirectory = dir.Path();
  // No display of any kind: only the terminal.
  const std::vector<std::string> shell = {"-c",
                                          "unset DISPLAY WAYLAND_DISPLAY; exec " + command.Out};
  TTerminal t{"/bin/sh", shell, options};
  ASSERT_TRUE(t.WaitForText("Autoboot des Systemes in", 90s)) << t.Dump();
  // The boot manager draws its menu line by line, and QEMU shows it as it goes.
  EXPECT_TRUE(t.WaitForText("DEMO ONE")) << t.Dump();
  EXPECT_TRUE(t.WaitForText("DEMO TWO")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("This is not a bootable disk.", 60s)) << t.Dump();
  // The monitor's console; "quit" goes to it only once its prompt is there.
  t.PressAlt('2');
  ASSERT_TRUE(t.WaitForText("(qemu)", 30s)) << t.Dump();
  t.Type("quit\r");
  EXPECT_EQ(t.WaitForExit(30s), 0) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

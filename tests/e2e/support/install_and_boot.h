// The steps the end-to-end tests with a real boot share: FAT partitions made by fdisk and
// mkfs.fat, the boot manager installed through veldor's install dialog in a terminal, and a boot
// from the menu in QEMU into a partition's own boot code.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/boot_screen.h"
#include "tests/e2e/support/fat_disk.h"
#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// size bytes from offset; empty when the bytes end before that.
inline std::vector<uint8_t> BytesAt(const std::vector<uint8_t>& all, size_t offset, size_t size) {
  if (all.size() < offset + size) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(offset),
          all.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

inline std::vector<uint8_t> ImageBytes(const std::string& path, size_t offset, size_t size) {
  return BytesAt(ReadFileBytes(path), offset, size);
}

// veldor's arguments for an image with the given geometry.
inline std::vector<std::string> GeometryArgs(const TQemuGeometry& g, const std::string& image) {
  return {
      "--geometry",
      std::to_string(g.Cylinders) + "," + std::to_string(g.Heads) + "," + std::to_string(g.Sectors),
      image};
}

// Terminal options whose working directory (where the file dialogs start) is dir.
inline TTerminalOptions WorkingIn(const std::string& dir) {
  TTerminalOptions o;
  o.WorkingDirectory = dir;
  return o;
}

// Install as a person does it, on a disk whose first two entries are FAT 12: both moved into the
// menu with Move >, the old sector 1 saved under the proposed name BOOTSECT.ORG, Yes; then Exit.
// atQuestion runs while "Activate Boot-Manager now?" waits for its answer.
inline void InstallFirstTwoIntoMenu(const std::vector<std::string>& args,
                                    const TTerminalOptions& options,
                                    const std::function<void()>& atQuestion = {}) {
  TTerminal t{VeldorPath(), args, options};
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(OpenInstallDialog(t));
  ASSERT_TRUE(MoveIntoMenu(t, 2, "FAT 12"));
  ASSERT_TRUE(SaveOldSectorUntilQuestion(t));
  if (atQuestion) {
    ASSERT_NO_FATAL_FAILURE(atQuestion());
  }
  t.Settle();
  const int bellsBefore = t.Bells();
  ASSERT_TRUE(ActivateAndClose(t));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Contains("FAT 12 AS  FAT 12"); })) << t.Dump();
  EXPECT_GT(t.Bells(), bellsBefore) << "the tone when the dialog closes";
  t.Settle();
  t.PressAlt('x');
  ASSERT_EQ(t.WaitForExit(), 0) << t.Dump();
}

// Waits for the menu (menuShown), presses Down `downs` times and Enter, and checks that the
// chosen partition's boot code runs: its message shows and bootSector is what was loaded at
// 7C00h. Then ends the machine.
inline void BootFromMenu(QemuMachine& machine, const std::function<bool(const TScreen&)>& menuShown,
                         int downs, const std::vector<uint8_t>& bootSector) {
  std::string error;
  ASSERT_TRUE(machine.Connect(std::chrono::seconds(20), error)) << error;
  ASSERT_TRUE(machine.WaitForScreen(menuShown, std::chrono::seconds(30)))
      << "no menu:\n"
      << machine.ScreenText() << machine.Log();
  for (int i = 0; i < downs; ++i) machine.SendKey("down");
  machine.SendKey("ret");
  ASSERT_TRUE(machine.WaitForScreen([](const TScreen& s) { return ScreenHas(s, kFatBootMessage); },
                                    std::chrono::seconds(30)))
      << "the partition's boot code did not run:\n"
      << machine.ScreenText();
  EXPECT_EQ(machine.ReadMemory(0x7C00, 512), bootSector);
  machine.Quit();
}

// A menu of exactly `entries` FAT 12 lines.
inline std::function<bool(const TScreen&)> FatMenuOf(int entries) {
  return [entries](const TScreen& s) { return RowsWith(s, " FAT 12") == entries; };
}

}  // namespace veldor::e2e

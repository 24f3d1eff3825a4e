// The steps the end-to-end tests with a real boot share: FAT partitions made by fdisk and
// mkfs.fat, the boot manager installed through veldor's install dialog in a terminal, and a boot
// from the menu in QEMU into a partition's own boot code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/qemu_machine.h"
#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

using TScreen = std::vector<std::string>;

// What the boot sector of a partition that mkfs.fat formatted shows when it runs.
inline const std::string kFatBootMessage = "This is not a bootable disk";

// size bytes from offset; empty when the bytes end before that.
inline std::vector<uint8_t> BytesAt(const std::vector<uint8_t>& all, size_t offset, size_t size) {
  if (all.size() < offset + size) return {};
  return {all.begin() + static_cast<std::ptrdiff_t>(offset),
          all.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

inline std::vector<uint8_t> ImageBytes(const std::string& path, size_t offset, size_t size) {
  return BytesAt(ReadFileBytes(path), offset, size);
}

inline int RowsWith(const TScreen& screen, const std::string& text) {
  return static_cast<int>(std::count_if(screen.begin(), screen.end(), [&](const std::string& r) {
    return r.find(text) != std::string::npos;
  }));
}

inline bool ScreenHas(const TScreen& screen, const std::string& text) {
  return RowsWith(screen, text) > 0;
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

struct TFatPartition {
  int Start = 0;  // sectors
  int Size = 0;
  const char* Label = "";
};

// A FAT 12 file system over the partition, as mkfs.fat makes it for heads/sectors.
inline void FormatFat(const std::string& mkfsFat, const std::string& image, int heads, int sectors,
                      const TFatPartition& p) {
  const TProgramResult r =
      RunProgram({mkfsFat, "-F", "12", "-n", p.Label, "-h", std::to_string(p.Start), "-g",
                  std::to_string(heads) + "/" + std::to_string(sectors), "--offset",
                  std::to_string(p.Start), image, std::to_string(p.Size / 2)});
  ASSERT_EQ(r.ExitCode, 0) << mkfsFat << ": " << r.Output;
}

// A new DOS label made by fdisk on the image (already of its full size) for heads/sectors, the
// partitions in boot-table slots 1, 2, ... as type 01h, each formatted by FormatFat.
inline void MakeFatPartitions(const std::string& fdisk, const std::string& mkfsFat,
                              const std::string& image, int heads, int sectors,
                              const std::vector<TFatPartition>& partitions) {
  std::string script = "o\n";
  for (size_t i = 0; i < partitions.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const TFatPartition& p = partitions[i];
    script += "n\np\n" + n + "\n" + std::to_string(p.Start) + "\n" +
              std::to_string(p.Start + p.Size - 1) + "\nt\n";
    if (i > 0) script += n + "\n";  // with one partition fdisk asks for no number
    script += "1\n";
  }
  script += "w\n";
  const TProgramResult r = RunProgram({fdisk, "-c=dos", "-u=sectors", "-H", std::to_string(heads),
                                       "-S", std::to_string(sectors), image},
                                      script);
  ASSERT_EQ(r.ExitCode, 0) << fdisk << ": " << r.Output;
  for (const TFatPartition& p : partitions)
    ASSERT_NO_FATAL_FAILURE(FormatFat(mkfsFat, image, heads, sectors, p));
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
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForText("Save Bootsector")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("BOOTSECT.ORG")) << t.Dump();
  t.Settle();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("Activate Boot-Manager now?")) << t.Dump();
  if (atQuestion) {
    ASSERT_NO_FATAL_FAILURE(atQuestion());
  }
  t.Settle();
  const int bellsBefore = t.Bells();
  t.Type("y");
  ASSERT_TRUE(t.WaitForTextGone("Install Ornika-Bootmanager")) << t.Dump();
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

// The working copy of the two tables that the main window shows and every dialog edits: one
// row per entry of the primary partition table (its entry and its name) and the four slots of
// the boot table. Which slot a row stands for is its position: primary row i is slot i + 1,
// boot row d - 1 is slot d. The list lines are rendered from these rows and never read back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/table_lines.h"

namespace veldor {

struct TPrimaryRow {
  TPartitionEntry Entry;
  // The entry's name in code page 437, as the user gave it. None for an entry that Add made
  // and nobody named yet: its name record holds the type name until then, and its line shows
  // kNoName.
  std::optional<std::string> Name;

  friend bool operator==(const TPrimaryRow&, const TPrimaryRow&) = default;
};

// What the line of an entry without a name shows.
inline constexpr char kNoName[] = "NONAME";

struct TTableModel {
  std::vector<TPrimaryRow> Primary;  // at most kPrimarySlots rows
  std::array<TPartitionEntry, kBootSlots> Boot{};

  // The row of primary-table slot k (1..N).
  const TPrimaryRow& PrimaryRow(int k) const { return Primary.at(static_cast<size_t>(k - 1)); }
  int PrimaryCount() const { return static_cast<int>(Primary.size()); }
  const TPartitionEntry& BootSlot(int d) const { return Boot.at(static_cast<size_t>(d - 1)); }

  friend bool operator==(const TTableModel&, const TTableModel&) = default;
};

// The rows the images hold: one primary row per entry line before the bottom frame (none when
// the boot manager is not installed) with the name of its record, and the four boot slots.
TTableModel ModelFromImages(const TMasterBoot& mb, const TManagerImage& mi, bool installed);

// The name a row's line and the dialogs show: its name, or kNoName.
std::string ShownName(const TPrimaryRow& row);

// size, " KB", type name, " AS ", name.
std::string PrimaryRowLine(const TPrimaryRow& row);
// size, " KB", type name: "         0 KB unused" for a free slot.
std::string BootSlotLine(const TPartitionEntry& e);

TLineList PrimaryLines(const TTableModel& model);
TLineList BootLines(const TTableModel& model);

}  // namespace veldor

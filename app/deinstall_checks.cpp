#include "app/deinstall_checks.h"

#include <algorithm>
#include <string_view>

#include "app/boot_table_warnings.h"
#include "disk/bytes.h"
#include "disk/type_names.h"
#include "text/cp437.h"
#include "trackzero/last_selection_check.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

// The loader says this when it finds no boot manager behind it; no other boot code does.
constexpr std::string_view kLoaderMessage = "Boot-Manager kann nicht geladen werden!";
constexpr size_t kCellWidth = 22;

bool InSavedTable(const TMasterBoot& saved, const TPartitionEntry& e) {
  for (int d = 1; d <= kBootSlots; ++d) {
    const TPartitionEntry s = saved.BootSlot(d);
    if (s.Used() && SameExtent(s, e)) return true;
  }
  return false;
}

bool IsPartition(const TPartitionEntry& e) {
  return e.Used() && e.SysType != kTypeDummy;
}

// "FAT 12 4536 KB", at most one column of the side-by-side table wide.
std::string Cell(const TPartitionEntry& e) {
  std::string type = TypeName(e.SysType);
  if (!type.empty() && type.front() == ' ') type.erase(0, 1);
  std::string cell = e.Used() ? type + " " + std::to_string(e.SectorCount / 2) + " KB" : "unused";
  if (cell.size() > kCellWidth) cell.resize(kCellWidth);
  return cell;
}

uint32_t DiskIdentifier(const TMasterBoot& mb) {
  return GetLe32(mb.Bytes.data() + mbr_offset::kDiskIdentifier);
}

std::string Hex8(uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 0xF];
  return s;
}

}  // namespace

bool HoldsOwnLoader(const TMasterBoot& saved) {
  const auto& ours = MasterBootTemplate().Bytes;
  if (std::equal(saved.Bytes.begin(), saved.Bytes.begin() + mbr_offset::kLoaderAreaSize,
                 ours.begin()))
    return true;
  const auto end = saved.Bytes.begin() + mbr_offset::kBootTable;
  return std::search(saved.Bytes.begin(), end, kLoaderMessage.begin(), kLoaderMessage.end()) != end;
}

std::string OwnLoaderRefusalText(const std::string& fileName) {
  return "This saved boot sector holds the boot manager's own loader, not the boot sector that "
         "was there before the installation: " +
         fileName +
         " is the disk itself, or it was saved from a disk with the boot manager installed. "
         "Written back with sectors 2 to 5 cleared, the disk would stop at the loader's message "
         "and start nothing. Nothing was written; choose the boot sector that Install saved "
         "before the boot manager was installed.";
}

std::vector<std::string> PartitionsLeavingEveryTable(const TProgramState& state,
                                                     const TMasterBoot& saved) {
  std::vector<std::string> leaving;
  std::vector<TPartitionEntry> named;
  const auto seen = [&](const TPartitionEntry& e) {
    return std::any_of(named.begin(), named.end(),
                       [&](const TPartitionEntry& n) { return SameExtent(n, e); });
  };
  const int menuEntries = state.Installed ? state.Tables.MenuEntries() : 0;
  for (int k = 1; k <= menuEntries && k <= kPrimarySlots; ++k) {
    const TPartitionEntry e = state.Tables.TableSlot(k);
    if (!IsPartition(e) || InSavedTable(saved, e) || seen(e)) continue;
    std::string name = Cp437ToUtf8(state.Tables.RecordName(k));
    name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
    leaving.push_back("primary entry " + std::to_string(k) +
                      (name.empty() ? "" : " \"" + name + "\"") + " (" +
                      EntryPlaceText(state.Geometry, e) + ")");
    named.push_back(e);
  }
  for (int d = 1; d <= kBootSlots; ++d) {
    const TPartitionEntry e = state.Tables.BootSlot(d);
    if (!IsPartition(e) || InSavedTable(saved, e) || seen(e)) continue;
    leaving.push_back("boot-table slot " + std::to_string(d) + " (" +
                      EntryPlaceText(state.Geometry, e) + ")");
    named.push_back(e);
  }
  return leaving;
}

std::string SavedSectorOverview(const TProgramState& state, const std::string& fileName,
                                const TMasterBoot& saved) {
  std::string text = fileName + " holds this boot table, beside the disk's boot table now:\n";
  text += "   " + std::string("saved") + std::string(kCellWidth - 5, ' ') + " now\n";
  for (int d = 1; d <= kBootSlots; ++d) {
    std::string left = Cell(saved.BootSlot(d));
    left.resize(kCellWidth, ' ');
    text += std::to_string(d) + "  " + left + " " + Cell(state.Tables.BootSlot(d)) + "\n";
  }
  if (state.Installed) {
    const int menu = state.Tables.MenuEntries();
    text +=
        "The boot menu holds " + std::to_string(menu) + (menu == 1 ? " entry" : " entries") + ".\n";
  }
  const uint32_t savedId = DiskIdentifier(saved),
                 diskId = DiskIdentifier(state.Tables.MasterBoot());
  if (savedId != 0 && diskId != 0 && savedId != diskId)
    text += "Its disk identifier " + Hex8(savedId) + " is not this disk's (" + Hex8(diskId) +
            "): it may have been saved from another disk.\n";
  const std::vector<std::string> leaving = PartitionsLeavingEveryTable(state, saved);
  if (leaving.empty()) {
    text += "Every partition of the disk's tables is in the saved boot table.\n";
  } else {
    std::string list;
    for (size_t i = 0; i < leaving.size(); ++i) {
      if (i > 0) list += i + 1 == leaving.size() ? " and " : ", ";
      list += leaving[i];
    }
    text += "Not in the saved boot table, and so in no table afterwards: " + list +
            ". Their data stays on the disk, but nothing starts or shows them.\n";
  }
  return text;
}

}  // namespace veldor

#include "app/boot_table_warnings.h"

#include "disk/type_names.h"
#include "text/cp437.h"
#include "trackzero/boot_table_overlaps.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

std::string MenuEntryText(const TProgramState& state, int k) {
  // Names made from the type begin with a blank, for the menu's column.
  std::string name = Cp437ToUtf8(state.Tables.RecordName(k));
  const size_t first = name.find_first_not_of(' ');
  name.erase(0, first == std::string::npos ? name.size() : first);
  return "primary entry " + std::to_string(k) + (name.empty() ? "" : " \"" + name + "\"") + " (" +
         EntryPlaceText(state.Geometry, state.Tables.TableSlot(k)) + ")";
}

std::string OverlapText(const TProgramState& state, const TBootTableOverlap& o) {
  const std::string slot = "boot-table slot " + std::to_string(o.Slot);
  std::string text = "Boot-table slot " + std::to_string(o.Slot) + " (" +
                     EntryPlaceText(state.Geometry, state.Tables.BootSlot(o.Slot)) + ") lies on ";
  std::string menu;
  for (size_t i = 0; i < o.MenuEntries.size(); ++i) {
    if (i > 0) menu += i + 1 == o.MenuEntries.size() ? " and " : ", ";
    menu += MenuEntryText(state, o.MenuEntries[i]);
  }
  text += menu;
  if (o.TrackZero)
    text += std::string(menu.empty() ? "" : " and on ") + "sectors 1 to 5 of track 0";
  text += ". ";
  if (!menu.empty()) {
    text +=
        "Other partitioning programs see only the boot table and take the menu's partitions "
        "for free space. If both are used, whatever is written to the partition of " +
        slot + " (a new file system, say) destroys the menu's partition " + menu +
        ", and booting and using the menu's partition destroys the one of " + slot + ".";
  }
  if (o.TrackZero) {
    if (!menu.empty()) text += " ";
    text +=
        "Those sectors hold both partition tables and the boot manager: whatever is written to "
        "the partition of " +
        slot + " destroys them, and the next Save destroys what the partition holds there.";
  }
  return text;
}

}  // namespace

std::string EntryPlaceText(const TDriveGeometry& g, const TPartitionEntry& e) {
  std::string type = TypeName(e.SysType);
  if (!type.empty() && type.front() == ' ') type.erase(0, 1);
  const std::optional<TSectorSpan> span = EntrySpan(g, e);
  if (!span) return type + ", no sectors";
  return type + ", sectors " + std::to_string(span->First) + " to " + std::to_string(span->Last);
}

std::vector<TOverlapWarning> BootTableOverlapWarnings(const TProgramState& state) {
  std::vector<TOverlapWarning> warnings;
  if (!state.Installed) return warnings;
  const int menuEntries = state.Tables.MenuEntries();
  for (const TBootTableOverlap& o :
       FindBootTableOverlaps(state.Geometry, state.Tables.MasterBoot(), menuEntries))
    warnings.push_back({o.Slot, o.MenuEntries, o.TrackZero, OverlapText(state, o)});
  return warnings;
}

}  // namespace veldor

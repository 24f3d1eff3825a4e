#include "app/table_checks.h"

#include <string>

#include "app/boot_table_warnings.h"
#include "app/command_state.h"
#include "disk/type_names.h"
#include "trackzero/boot_table_overlaps.h"
#include "trackzero/chs_check.h"
#include "trackzero/last_selection_check.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

// " LINUX" -> "LINUX": type names begin with a blank for the list columns.
std::string PlainTypeName(uint8_t type) {
  std::string name = TypeName(type);
  if (!name.empty() && name.front() == ' ') name.erase(0, 1);
  return name;
}

std::string SlotText(const TMasterBoot& mb, const TSlotRef& ref) {
  const std::string where =
      ref.Table == TTableKind::Primary ? "primary entry " : "boot-table slot ";
  return where + std::to_string(ref.Slot) + " (" + PlainTypeName(EntryAt(mb, ref).SysType) + ")";
}

std::string GeometryText(const TDriveGeometry& g) {
  const TGeometryCounts c = CountsFromGeometry(g);
  return std::to_string(c.Cylinders) + " cylinders, " + std::to_string(c.Heads) + " heads, " +
         std::to_string(c.Sectors) + " sectors";
}

// The lists and commands after an accepted offer changed the tables, which still hold nothing
// but what was just read and the offer's change.
void ShowChangedTables(TProgramState& state) {
  state.PrimaryList.Focused = 0;
  state.BootList.Focused = 0;
  TablesChanged(state);
}

}  // namespace

void OfferChsRepair(TProgramState& state, TPrompts& prompts) {
  const int menuEntries = state.Installed ? state.Tables.MenuEntries() : 0;
  const std::vector<TSlotRef> found =
      FindChsMismatches(state.Geometry, state.Tables.MasterBoot(), menuEntries);
  if (found.empty()) return;
  std::string list;
  for (const TSlotRef& ref : found) {
    if (!list.empty()) list += ", ";
    list += SlotText(state.Tables.MasterBoot(), ref);
  }
  const std::string finding =
      "The cylinder/head/sector fields of " + list +
      " do not match their first sector and size under the geometry " +
      GeometryText(state.Geometry) +
      ". Another program may have written them for another geometry; the boot manager finds "
      "partitions by these fields only.";
  if (!state.Installed) {
    prompts.MessageBox(finding +
                           " Install takes them over as they are: start veldor with the "
                           "geometry the disk is booted with (--geometry C,H,S), or have the other "
                           "program write them for this geometry.",
                       TMessageKind::Warning, TButtons::Ok);
    return;
  }
  const std::string question =
      finding +
      " Rewrite them from the first sector and size? Save then writes them. If the geometry is "
      "not the one the disk is booted with, answer No and start veldor with --geometry C,H,S.";
  if (prompts.MessageBox(question, TMessageKind::Confirmation, TButtons::YesNoCancel) !=
      TAnswer::Yes)
    return;
  state.Tables.RewriteChs(state.Geometry, found);
  ShowChangedTables(state);
}

namespace {

enum class TTakeIn { Taken, Declined, TableFull };

// Asks whether a partition found in the boot table goes into the primary table; a full table
// is said instead, with what to do.
TTakeIn OfferTakingIn(TProgramState& state, TPrompts& prompts, const std::string& finding,
                      const TPartitionEntry& entry) {
  if (state.Tables.MenuEntries() >= kPrimarySlots) {
    prompts.MessageBox(finding +
                           " The primary partition table is full, so it cannot be taken in: "
                           "remove an entry and Save, then Reload to take it in.",
                       TMessageKind::Warning, TButtons::Ok);
    return TTakeIn::TableFull;
  }
  if (prompts.MessageBox(
          finding + " Take it into the primary partition table? Save then writes it.",
          TMessageKind::Confirmation, TButtons::YesNoCancel) != TAnswer::Yes)
    return TTakeIn::Declined;
  state.Tables.TakeInPrimaryEntry(entry);
  ShowChangedTables(state);
  return TTakeIn::Taken;
}

}  // namespace

void OfferLastSelectionRescue(TProgramState& state, TPrompts& prompts) {
  if (!state.Installed) return;
  const int menuEntries = state.Tables.MenuEntries();
  const std::optional<TPartitionEntry> foreign =
      ForeignLastSelection(state.Tables.MasterBoot(), menuEntries);
  if (!foreign) return;
  // A partition over another one is named by the overlap warning; taking it into the menu
  // would put both into the menu.
  for (const TOverlapWarning& w : BootTableOverlapWarnings(state))
    if (w.Slot == kLastSelectionSlot) return;
  const uint64_t last = uint64_t{foreign->FirstSector} + foreign->SectorCount - 1;
  const std::string finding =
      "Boot-table slot 2 holds a partition that is not in the boot menu: " +
      PlainTypeName(foreign->SysType) + ", sectors " + std::to_string(foreign->FirstSector) +
      " to " + std::to_string(foreign->SectorCount ? last : foreign->FirstSector) +
      ", probably added by another program. The boot manager writes its last selection into "
      "slot 2 at every boot, so this partition would be lost at the next boot.";
  OfferTakingIn(state, prompts, finding, *foreign);
}

void WarnOfBootTableOverlaps(TProgramState& state, TPrompts& prompts) {
  const std::vector<TOverlapWarning> warnings = BootTableOverlapWarnings(state);
  if (warnings.empty()) return;
  std::string text;
  for (const TOverlapWarning& w : warnings) text += (text.empty() ? "" : " ") + w.Text;
  text +=
      " Remove one of the two before either is used: the menu's entry with Remove and Save, a "
      "boot-table partition with the program that made it.";
  prompts.MessageBox(text, TMessageKind::Warning, TButtons::Ok);
}

void OfferNewPartitionRescue(TProgramState& state, TPrompts& prompts) {
  if (!state.Installed) return;
  for (const int d : NewBootTablePartitions(state.Geometry, state.Tables.MasterBoot(),
                                            state.Tables.Manager(), state.Tables.MenuEntries())) {
    const TPartitionEntry added = state.Tables.BootSlot(d);
    const std::string finding =
        "Boot-table slot " + std::to_string(d) +
        " holds a partition that is not in the boot menu and was not there when veldor last "
        "wrote track 0: " +
        EntryPlaceText(state.Geometry, added) +
        ", probably added by another program. The boot menu cannot start it.";
    if (OfferTakingIn(state, prompts, finding, added) == TTakeIn::TableFull) return;
  }
}

void RunTableChecks(TProgramState& state, TPrompts& prompts) {
  if (!state.TrackZeroReadOk) return;
  OfferChsRepair(state, prompts);
  WarnOfBootTableOverlaps(state, prompts);
  OfferLastSelectionRescue(state, prompts);
  OfferNewPartitionRescue(state, prompts);
}

}  // namespace veldor

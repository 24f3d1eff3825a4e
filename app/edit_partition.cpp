#include "app/edit_partition.h"

#include <optional>

#include "app/range_checks.h"
#include "app/table_edits.h"
#include "disk/type_names.h"
#include "text/cp437.h"
#include "text/number_entry.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

constexpr const char* kTypeItems[kOtherTypeIndex] = {
    "01 - FAT 12", "02 - XENIX",   "04 - FAT 16",   "06 - Big DOS",    "07 - HPFS/NTFS",
    "08 - Split",  "16 - ???",     "63 - Unixware", "64 - Netware286", "65 - Netware386",
    "75 - PCIX",   "82 - Solaris", "DB - CP/M"};

}  // namespace

TEditPartitionBehaviour::TEditPartitionBehaviour(TProgramState& state, TPrompts& prompts, int k)
    : state_(state), prompts_(prompts), entrySlot_(k) {
  const TPrimaryRow& row = state_.Tables.PrimaryRow(k);
  const TPartitionEntry& e = row.Entry;
  EditData.NameText = Cp437ToUtf8(ShownName(row));

  const TCylinderSector start = UnpackCylinder(e.StartCylinder, e.StartSector);
  EditData.FirstTrackText = std::to_string(start.Cylinder);
  EditData.FirstHeadText = std::to_string(e.StartHead);
  EditData.FirstSectorText = std::to_string(start.Sector);
  const TCylinderSector end = UnpackCylinder(e.EndCylinder, e.EndSector);
  EditData.LastTrackText = std::to_string(end.Cylinder);
  EditData.LastHeadText = std::to_string(e.EndHead);
  EditData.LastSectorText = std::to_string(end.Sector);

  EditData.TypeIndex = TypeListIndex(e.SysType);
  typeUnlisted_ = EditData.TypeIndex == kOtherTypeIndex;
  if (typeUnlisted_) otherType_ = e.SysType;
}

std::string TEditPartitionBehaviour::TypeItemText(int index) const {
  if (index >= 0 && index < kOtherTypeIndex) return kTypeItems[index];
  // An entry of a listed type has no code of its own to show; the item then reads FF.
  const uint8_t shown = typeUnlisted_ ? otherType_ : TypeAtListIndex(kOtherTypeIndex);
  return HexByte(shown) + " - other";
}

std::string TEditPartitionBehaviour::CylinderBoundText() const {
  return "<" + std::to_string(int{state_.Geometry.MaxCylinder} + 1);
}
std::string TEditPartitionBehaviour::HeadBoundText() const {
  return "<" + std::to_string(int{state_.Geometry.MaxHead} + 1);
}
std::string TEditPartitionBehaviour::SectorBoundText() const {
  return "<" + std::to_string(int{state_.Geometry.SectorsPerTrack} + 1);
}

void TEditPartitionBehaviour::Check() {
  const TDriveGeometry& g = state_.Geometry;
  const auto first = CheckChsFields(g, prompts_, EditData.FirstTrackText, EditData.FirstHeadText,
                                    EditData.FirstSectorText);
  if (!first) return;
  const auto last = CheckChsFields(g, prompts_, EditData.LastTrackText, EditData.LastHeadText,
                                   EditData.LastSectorText);
  if (!last) return;
  CheckPartitionRange(state_, prompts_, entrySlot_, *first, *last);
}

uint8_t TEditPartitionBehaviour::AskOtherType() {
  const std::string initial = HexByte(otherType_) + "h";
  // Asked until a valid code is given: Ok has nothing to fall back on for an unlisted type.
  for (;;) {
    const std::optional<std::string> text =
        prompts_.InputBox("Edit Partition...", "Enter partition id", initial, 4);
    if (!text) continue;
    const size_t h = text->find_first_of("hH");
    if (h == std::string::npos) continue;
    const std::optional<int32_t> value = ConvertNumber("$" + text->substr(0, h));
    if (!value) {
      prompts_.MessageBox(kIllegalCharacterMessage, TMessageKind::Error, TButtons::Ok);
      continue;
    }
    if (*value < 0 || *value > 255) {
      prompts_.MessageBox(kRangeErrorMessage, TMessageKind::Error, TButtons::Ok);
      continue;
    }
    return static_cast<uint8_t>(*value);
  }
}

TDialogOutcome TEditPartitionBehaviour::Ok() {
  const TDriveGeometry& g = state_.Geometry;
  const auto first = CheckChsFields(g, prompts_, EditData.FirstTrackText, EditData.FirstHeadText,
                                    EditData.FirstSectorText);
  if (!first) return TDialogOutcome::StayOpen;
  const auto last = CheckChsFields(g, prompts_, EditData.LastTrackText, EditData.LastHeadText,
                                   EditData.LastSectorText);
  if (!last) return TDialogOutcome::StayOpen;
  const int32_t a = AbsoluteSector(g, first->Cylinder, first->Head, first->Sector);
  const int32_t b = AbsoluteSector(g, last->Cylinder, last->Head, last->Sector);
  if (!CheckPartitionSize(prompts_, a, b)) return TDialogOutcome::StayOpen;
  // The boot menu shows names in code page 437; a character it cannot show is refused before
  // anything changes.
  std::optional<std::string> name = Utf8ToCp437(EditData.NameText);
  if (!name) {
    prompts_.MessageBox(kIllegalCharacterMessage, TMessageKind::Error, TButtons::Ok);
    return TDialogOutcome::StayOpen;
  }
  if (name->size() > kNameLength) name->resize(kNameLength);

  uint8_t type = TypeAtListIndex(EditData.TypeIndex);
  if (EditData.TypeIndex == kOtherTypeIndex) type = AskOtherType();

  TPartitionEntry e = state_.Tables.PrimaryRow(entrySlot_).Entry;
  const TPackedCylinder start = PackCylinder(first->Cylinder, first->Sector);
  e.StartHead = first->Head;
  e.StartSector = start.SectorByte;
  e.StartCylinder = start.CylinderByte;
  const TPackedCylinder end = PackCylinder(last->Cylinder, last->Sector);
  e.EndHead = last->Head;
  e.EndSector = end.SectorByte;
  e.EndCylinder = end.CylinderByte;
  e.FirstSector = static_cast<uint32_t>(a);
  e.SectorCount = static_cast<uint32_t>(b - a + 1);
  e.SysType = type;
  EditPrimaryEntry(state_, entrySlot_, e, *name);
  state_.PrimaryList.Focused = entrySlot_ - 1;
  state_.NotifyListsChanged();
  return TDialogOutcome::Close;
}

}  // namespace veldor

/*
 * Carries one entry of the primary table through an edit dialog. The constructor turns the entry
 * into the texts of EditData, with the name in UTF-8; Check and Ok read those texts back into
 * addresses. Ok stores the entry only after the addresses, the size, the name and the type have
 * been accepted, so a refusal or a cancelled question leaves the table as it was. The slot given
 * at construction counts from 1 and has to stay valid while the dialog is open.
 */
#include "app/edit_partition.h"

#include <optional>

#include "app/range_checks.h"
#include "disk/type_names.h"
#include "text/cp437.h"
#include "text/number_entry.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

// The order has to match TypeListIndex and TypeAtListIndex, which translate between position and
// code. With too few items the array would still compile and end in null pointers, from which
// TypeItemText would build a string.
constexpr const char* kTypeItems[kOtherTypeIndex] = {
    "01 - FAT 12", "02 - XENIX",   "04 - FAT 16",   "06 - Big DOS",    "07 - HPFS/NTFS",
    "08 - Split",  "16 - ???",     "63 - Unixware", "64 - Netware286", "65 - Netware386",
    "75 - PCIX",   "82 - Solaris", "DB - CP/M"};

// The address the dialog shows for one end: the entry's CHS fields as they are where the end
// lies where they say, else the address of the sector where it does lie (past cylinder 1023).
TChs ShownAddress(const TDriveGeometry& g, uint8_t cylinderByte, uint8_t sectorByte, uint8_t head,
                  int64_t sector) {
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  // Without sectors per track a sector number cannot be turned into an address, so the stored
  // fields are shown as they are.
  if (AbsoluteSector(g, cs.Cylinder, head, cs.Sector) == sector || g.SectorsPerTrack == 0)
    return {cs.Cylinder, head, cs.Sector};
  return SectorToChs(g, sector);
}

}  // namespace

TEditPartitionBehaviour::TEditPartitionBehaviour(TProgramState& state, TPrompts& prompts, int k)
    : state_(state), prompts_(prompts), entrySlot_(k) {
  const TPrimaryRow& row = state_.Tables.PrimaryRow(k);
  const TPartitionEntry& e = row.Entry;
  EditData.NameText = Cp437ToUtf8(ShownName(row));

  const TDriveGeometry& g = state_.Geometry;
  const TChs start =
      ShownAddress(g, e.StartCylinder, e.StartSector, e.StartHead, EntryFirstSector(g, e));
  EditData.FirstTrackText = std::to_string(start.Cylinder);
  EditData.FirstHeadText = std::to_string(start.Head);
  EditData.FirstSectorText = std::to_string(start.Sector);
  const TChs end = ShownAddress(g, e.EndCylinder, e.EndSector, e.EndHead, EntryLastSector(g, e));
  EditData.LastTrackText = std::to_string(end.Cylinder);
  EditData.LastHeadText = std::to_string(end.Head);
  EditData.LastSectorText = std::to_string(end.Sector);

  EditData.TypeIndex = TypeListIndex(e.SysType);
  // A code outside the list selects the last item and is kept in otherType_, which AskOtherType
  // later proposes. For a listed type otherType_ keeps the value it started with.
  typeUnlisted_ = EditData.TypeIndex == kOtherTypeIndex;
  if (typeUnlisted_) otherType_ = e.SysType;
}

// An index outside the fixed items, a negative one included, gives the text of the last item. An
// entry with the unlisted code 83h shows "83 - other".
std::string TEditPartitionBehaviour::TypeItemText(int index) const {
  if (index >= 0 && index < kOtherTypeIndex) return kTypeItems[index];
  // An entry of a listed type has no code of its own to show; the item then reads FF.
  const uint8_t shown = typeUnlisted_ ? otherType_ : TypeAtListIndex(kOtherTypeIndex);
  return HexByte(shown) + " - other";
}

std::string TEditPartitionBehaviour::CylinderBoundText() const {
  // The bound is exclusive, so a highest cylinder of 1023 shows as "<1024". The value is widened
  // to 64 bits first, so that adding 1 cannot wrap round to 0.
  return "<" + std::to_string(uint64_t{HighestCylinder(state_.Geometry)} + 1);
}
std::string TEditPartitionBehaviour::HeadBoundText() const {
  return "<" + std::to_string(int{state_.Geometry.MaxHead} + 1);
}
std::string TEditPartitionBehaviour::SectorBoundText() const {
  // Sectors count from 1, so with 17 per track sector 17 is still valid and the bound reads "<18".
  return "<" + std::to_string(int{state_.Geometry.SectorsPerTrack} + 1);
}

void TEditPartitionBehaviour::Check() {
  const TDriveGeometry& g = state_.Geometry;
  const auto first = CheckChsFields(g, prompts_, EditData.FirstTrackText, EditData.FirstHeadText,
                                    EditData.FirstSectorText);
  // Stops at the first address that is not accepted, so the user deals with one at a time.
  if (!first) return;
  const auto last = CheckChsFields(g, prompts_, EditData.LastTrackText, EditData.LastHeadText,
                                   EditData.LastSectorText);
  if (!last) return;
  CheckPartitionRange(state_, prompts_, entrySlot_, *first, *last);
}

std::optional<int32_t> ParseTypeCode(std::string_view text) {
  // Type codes are hexadecimal as every tool shows them: "83", "83h", "0x83" and "$83" alike.
  const size_t first = text.find_first_not_of(' ');
  text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  // One marker is taken off, not two: "83h" becomes "83", while "0x83h" goes on as "0x83". Cutting
  // at the "h" also drops the blanks behind it.
  if (const size_t h = text.find_first_of("hH"); h != std::string_view::npos)
    text = text.substr(0, h);
  else if (text.starts_with("0x") || text.starts_with("0X"))
    text.remove_prefix(2);
  else if (text.starts_with("$"))
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Refuses a text with nothing left, such as blanks or a lone "$", and a sign, which would
  // otherwise end up behind the "$" put in front for ConvertNumber.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  return ConvertNumber("$" + std::string(text));
}

std::optional<uint8_t> TEditPartitionBehaviour::AskOtherType() {
  // Made once before the loop, so each new question starts from the entry's code and not from the
  // text just refused.
  const std::string initial = HexByte(otherType_) + "h";
  // Asked until a valid code is given or the question is cancelled, which cancels the Ok.
  for (;;) {
    const std::optional<std::string> text =
        prompts_.InputBox("Edit Partition...", "Enter partition id", initial, 4);
    if (!text) return std::nullopt;
    const std::optional<int32_t> value = ParseTypeCode(*text);
    if (!value) {
      prompts_.MessageBox(std::string(kIllegalCharacterMessage) + "\n" + kTypeCodeFormsText,
                          TMessageKind::Error, TButtons::Ok);
      continue;
    }
    // Has to come before the cast, which would keep only the low eight bits and turn 100h into
    // type 00h.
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
  const int64_t a = AbsoluteSector(g, first->Cylinder, first->Head, first->Sector);
  const int64_t b = AbsoluteSector(g, last->Cylinder, last->Head, last->Sector);
  // Ok tests the size alone; CheckPartitionRange is called from Check and does not run here.
  if (!CheckPartitionSize(prompts_, a, b)) return TDialogOutcome::StayOpen;
  // The boot menu shows names in code page 437; a character it cannot show is refused before
  // anything changes.
  std::optional<std::string> name = Utf8ToCp437(EditData.NameText);
  if (!name) {
    prompts_.MessageBox(kIllegalCharacterMessage, TMessageKind::Error, TButtons::Ok);
    return TDialogOutcome::StayOpen;
  }
  // Cut after the conversion, when each character is one byte: kNameLength then counts characters,
  // and no UTF-8 sequence can be split.
  if (name->size() > kNameLength) name->resize(kNameLength);

  uint8_t type = TypeAtListIndex(EditData.TypeIndex);
  if (EditData.TypeIndex == kOtherTypeIndex) {
    // Asked last, so nobody types a code for a dialog that another field would keep open.
    const std::optional<uint8_t> asked = AskOtherType();
    if (!asked) return TDialogOutcome::StayOpen;
    type = *asked;
  }

  // The typed addresses as CHS fields; past cylinder 1023 the linear fields alone hold them.
  TPartitionEntry e = state_.Tables.PrimaryRow(entrySlot_).Entry;
  // Works on a copy of the stored entry, so fields that neither this call nor the type sets keep
  // their values.
  SetEntryRange(g, e, a, b);
  e.SysType = type;
  state_.Tables.EditPrimaryEntry(entrySlot_, e, *name);
  // The list counts from 0 and the slots from 1; the edited entry gets the focus.
  state_.PrimaryList.Focused = entrySlot_ - 1;
  return TDialogOutcome::Close;
}

}  // namespace veldor

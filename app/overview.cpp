#include "app/overview.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/command_state.h"
#include "app/dummy_partitions.h"
#include "disk/type_names.h"
#include "text/number_entry.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

constexpr int64_t kSectorsPerMegabyteLine = 2048;  // areas of this size and more show MB
constexpr int kSizeInputLimit = 10;

std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string UpperCaseLatin(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string AreaSizeText(const TDiskArea& a) {
  const int64_t size = AreaSize(a);
  if (size < kSectorsPerMegabyteLine) return RightAligned10(size / 2) + " KB";
  return RightAligned10(size / kSectorsPerMegabyteLine) + " MB";
}

// The line the main window shows for a table area's slot.
std::string TableAreaLine(const TDiskArea& a, const TProgramState& state) {
  const TTables& tables = state.Tables;
  if (!a.InPrimaryTable && a.Slot >= 1 && a.Slot <= kBootSlots)
    return BootSlotLine(tables.BootSlot(a.Slot));
  if (a.InPrimaryTable && a.Slot >= 1 && a.Slot <= tables.PrimaryCount())
    return PrimaryRowLine(tables.PrimaryRow(a.Slot));
  // A used slot without a row of its own (an image whose records and slots disagree): show
  // what the table itself says.
  return AreaSizeText(a) + TypeName(state.Tables.TableSlot(a.Slot).SysType);
}

// Ok for a number the conversion takes; for one it does not, Illegal, or TooLarge for digits
// beyond what it holds (a negative one is Range: no size is below 1).
TSizeEntry::TStatus NumberStatus(std::string_view number) {
  switch (NumberFault(number)) {
    case TNumberFault::None:
      return TSizeEntry::TStatus::Ok;
    case TNumberFault::TooLarge:
      return number.starts_with('-') ? TSizeEntry::TStatus::Range : TSizeEntry::TStatus::TooLarge;
    case TNumberFault::NotANumber:
      break;
  }
  return TSizeEntry::TStatus::Illegal;
}

}  // namespace

std::string GeometryLine(const TDriveGeometry& g) {
  return std::to_string(DiskSectorCount(g) >> 11) + " MB with " + std::to_string(DiskCylinders(g)) +
         " tracks, " + std::to_string(g.MaxHead + 1) + " sides, " +
         std::to_string(g.SectorsPerTrack) + " sectors";
}

TLineList AreaLines(const TAreaList& areas, const TProgramState& state) {
  TLineList lines;
  for (const TDiskArea& a : areas) {
    if (a.IsFree)
      lines.push_back(AreaSizeText(a) + " free");
    else if (a.IsNew)
      lines.push_back(AreaSizeText(a) + " UNKNOWN AS UNKNOWN");
    else if (ReachesPastDisk(state.Geometry, a))
      lines.push_back(kPastDiskPrefix + TableAreaLine(a, state));
    else
      lines.push_back(TableAreaLine(a, state));
  }
  return lines;
}

TSizeEntry ParseSizeEntry(std::string_view text) {
  using TStatus = TSizeEntry::TStatus;
  const std::string trimmed = TrimBlanks(text);
  const std::string_view t = trimmed;
  const bool unit = t.size() >= 2 && (t.ends_with("KB") || t.ends_with("MB"));
  if (!unit) {
    // A number alone, or with letters of a unit that is not whole ("5 M", "20K"), lacks only
    // the unit; anything else is not a size at all.
    std::string_view number = t;
    while (!number.empty() && (number.back() == 'K' || number.back() == 'M' ||
                               number.back() == 'B' || number.back() == ' '))
      number.remove_suffix(1);
    if (number.find(' ') != std::string_view::npos) return {TStatus::Illegal};
    if (const TSizeEntry::TStatus fault = NumberStatus(number); fault != TStatus::Ok)
      return {fault};
    return {TStatus::NoUnit};
  }
  // One blank at most between the number and the unit, none inside the number.
  std::string_view number = t.substr(0, t.size() - 2);
  if (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  if (number.empty() || number.find(' ') != std::string_view::npos) return {TStatus::Illegal};
  if (const TSizeEntry::TStatus fault = NumberStatus(number); fault != TStatus::Ok) return {fault};
  const std::optional<int32_t> value = ConvertNumber(number);
  if (*value <= 0) return {TStatus::Range};
  // 64 bits: a megabyte count near the 32-bit limit must not wrap to a small size.
  int64_t kilobytes = *value;
  if (t[t.size() - 2] == 'M') kilobytes *= 1024;
  return {TStatus::Ok, kilobytes * 2};
}

TOverviewBehaviour::TOverviewBehaviour(TProgramState& state, TPrompts& prompts, TPartitionMode mode)
    : state_(state), prompts_(prompts), mode_(mode) {
  std::array<TPartitionEntry, kAreaPrimarySlots> primary;
  for (size_t k = 1; k <= kAreaPrimarySlots; ++k)
    primary[k - 1] = state_.Tables.TableSlot(static_cast<int>(k));
  std::array<TPartitionEntry, kAreaBootSlots> boot;
  for (size_t d = 1; d <= kAreaBootSlots; ++d)
    boot[d - 1] = state_.Tables.BootSlot(static_cast<int>(d));
  areas_ = BuildAreaList(state_.Geometry, state_.Installed, primary, boot);
  // The lines show the tables as the dialog found them, also once the old dummies are gone.
  areaLines_ = AreaLines(areas_, state_);
  tags_.assign(areas_.size(), false);
  ShowAreas();
  AreaList.Focused = 0;
  if (mode_ == TPartitionMode::Dummy) RemoveOldDummies(state_, prompts_);
}

TOverviewBehaviour::~TOverviewBehaviour() {
  DisposeAreaList(areas_);
}

void TOverviewBehaviour::ShowAreas() {
  AreaList.Lines = areaLines_;
  for (size_t j = 0; j < AreaList.Lines.size() && j < tags_.size(); ++j) {
    std::string& line = AreaList.Lines[j];
    if (!tags_[j]) continue;
    if (line.empty())
      line.push_back(kTagMark);
    else
      line[0] = kTagMark;
  }
}

size_t TOverviewBehaviour::FocusedIndex() const {
  const size_t focused = static_cast<size_t>(std::max(AreaList.Focused, 0));
  return std::min(focused, AreaList.Lines.size() - 1);
}

void TOverviewBehaviour::Information(const std::string& text) {
  prompts_.MessageBox(text, TMessageKind::Information, TButtons::Ok);
}

void TOverviewBehaviour::Error(const std::string& text) {
  prompts_.MessageBox(text, TMessageKind::Error, TButtons::Ok);
}

void TOverviewBehaviour::Add() {
  if (AreaList.Lines.empty()) return;
  const size_t j = FocusedIndex();
  if (j >= areas_.size() || !areas_[j].IsFree) {
    Information("Select free part of your harddisk");
    return;
  }
  // The primary table has twelve slots; every new partition of this dialog will take one.
  const auto pending = std::ranges::count_if(areas_, [](const TDiskArea& a) { return a.IsNew; });
  if (state_.Tables.PrimaryCount() + static_cast<int>(pending) >= kPrimarySlots) {
    Information("Sorry, no free slot left in the primary partitiontable");
    return;
  }
  const int64_t available = AreaSize(areas_[j]);
  std::string proposal = TrimBlanks(AreaSizeText(areas_[j]));
  for (;;) {
    const std::optional<std::string> typed =
        prompts_.InputBox("Add Partition...", "Enter partition size", proposal, kSizeInputLimit);
    if (!typed) return;
    proposal = UpperCaseLatin(*typed);
    const TSizeEntry entry = ParseSizeEntry(proposal);
    switch (entry.Status) {
      case TSizeEntry::TStatus::NoUnit:
        Information(std::string("What is it, MB or KB?\n") + kSizeFormsText);
        continue;
      case TSizeEntry::TStatus::Illegal:
        Error(std::string("Illegal character in input field\n") + kSizeFormsText);
        continue;
      case TSizeEntry::TStatus::TooLarge:
        Error("Number too large: maximum is " + std::to_string(available / 2) + " kB");
        continue;
      case TSizeEntry::TStatus::Range:
        Error("Range error in input field");
        continue;
      case TSizeEntry::TStatus::Ok:
        break;
    }
    if (available < entry.Sectors) {
      Information("Sorry, maximum is " + std::to_string(available / 2) + " kB");
      continue;
    }
    ClaimArea(areas_, j, entry.Sectors);
    // The claimed area splits in two when the new partition leaves some of it free.
    areaLines_ = AreaLines(areas_, state_);
    tags_.assign(areas_.size(), false);
    ShowAreas();
    // The new partition begins where the free area began: its line is the one acted on.
    AreaList.Focused = static_cast<int>(j);
    return;
  }
}

void TOverviewBehaviour::Tag() {
  if (AreaList.Lines.empty()) return;
  veldor::Tag(tags_, FocusedIndex(), areas_, prompts_);
  ShowAreas();
}

TDialogOutcome TOverviewBehaviour::Ok() {
  if (mode_ == TPartitionMode::Add) {
    WriteNewPartitions();
    return TDialogOutcome::Close;
  }
  const bool close = MakeDummies(state_, prompts_, tags_, areas_);
  ShowAreas();
  return close ? TDialogOutcome::Close : TDialogOutcome::StayOpen;
}

void TOverviewBehaviour::WriteNewPartitions() {
  bool wrote = false;
  for (TDiskArea& a : areas_) {
    if (!a.IsNew) continue;
    const int k = state_.Tables.PrimaryCount() + 1;
    // Slot 13 and the boot table behind it are no place for an entry; Add refuses before.
    if (k > kPrimarySlots) break;
    a.Slot = static_cast<uint8_t>(k);
    // The slot's byte 0 stays as it was: Save sets its drive bit.
    TPartitionEntry e = state_.Tables.TableSlot(k);
    SetEntryRange(state_.Geometry, e, a.FirstSector, a.LastSector);
    e.SysType = kTypeDummy;
    state_.Tables.AppendPrimaryRow(e);
    a.IsNew = false;
    wrote = true;
  }
  if (!wrote) return;
  // The tables now differ from the disk, also right after a Save or Reload.
  TablesChanged(state_);
}

}  // namespace veldor

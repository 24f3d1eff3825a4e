// What the overview dialog does, in both of its modes: the geometry line, the lines of the
// area map, Add (carving a new partition out of a free area) and Ok in add mode (the new
// partitions become entries of the primary table, in disk order). Tag and Ok in dummy mode
// are the dummy-partition steps (app/dummy_partitions.h). The view shows the lines and
// forwards the buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog_outcome.h"
#include "app/partition_mode.h"
#include "app/program_state.h"
#include "app/prompts.h"
#include "disk/disk_area.h"

namespace veldor {

// "504 MB with 1024 tracks, 16 sides, 63 sectors" for 1023/15/63: the whole disk, so beyond
// CHS reach its size and its cylinders under the heads and sectors (DiskCylinders).
std::string GeometryLine(const TDriveGeometry& g);

// One line per area, in list order: its size in KB (below 2048 sectors) or MB, then " free",
// " UNKNOWN AS UNKNOWN" for a new partition, or for a table entry the whole line that the main
// window's list shows for its slot. An entry that reaches past the last sector of the disk has
// kPastDiskPrefix in front of that line (a blank first, where a tag mark goes).
inline constexpr char kPastDiskPrefix[] = " past end";
TLineList AreaLines(const TAreaList& areas, const TProgramState& state);

// A size typed into Add's input box, already upper-cased: blanks around it, a number (as
// ConvertNumber reads it), at most one blank, then MB or KB, nothing else. A number without a
// whole unit is NoUnit; digits beyond what the conversion holds are TooLarge, with a unit or
// without; every other text is Illegal.
struct TSizeEntry {
  enum class TStatus { Ok, NoUnit, Illegal, TooLarge, Range };
  TStatus Status = TStatus::Ok;
  int64_t Sectors = 0;  // when Ok: greater than 0
};
TSizeEntry ParseSizeEntry(std::string_view upperText);

// The forms a size may take, shown with every refused size.
inline constexpr char kSizeFormsText[] = "Sizes are a number and KB or MB: 20 MB, 20MB, 512 kb";

class TOverviewBehaviour {
 public:
  // Builds the area map from the tables as they are; in dummy mode then removes the old dummy
  // entries of the boot table (with its message), before the dialog is shown.
  TOverviewBehaviour(TProgramState& state, TPrompts& prompts, TPartitionMode mode);
  ~TOverviewBehaviour();
  TOverviewBehaviour(const TOverviewBehaviour&) = delete;
  TOverviewBehaviour& operator=(const TOverviewBehaviour&) = delete;

  TPartitionMode Mode() const { return mode_; }
  const TAreaList& Areas() const { return areas_; }
  std::string GeometryText() const { return GeometryLine(state_.Geometry); }

  // The lines of the list, one per area, with the focused line. The view keeps the focus here.
  TListState AreaList;

  // Asks for a size and makes a new partition at the start of the focused free area.
  void Add();
  // Tags or untags the focused line.
  void Tag();
  // Add mode: appends the new partitions to the primary table, in disk order; dummy mode: makes
  // the dummy entries, which may keep the dialog open.
  TDialogOutcome Ok();

 private:
  void WriteNewPartitions();
  // The lines of the list: the areas' lines with the tag marks.
  void ShowAreas();
  void Information(const std::string& text);
  void Error(const std::string& text);
  size_t FocusedIndex() const;

  TProgramState& state_;
  TPrompts& prompts_;
  TPartitionMode mode_;
  TAreaList areas_;
  TLineList areaLines_;     // one per area, without tag marks
  std::vector<bool> tags_;  // one per area
};

}  // namespace veldor

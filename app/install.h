// What the install dialog does: moving boot-table lines between its two lists, Ok (saving the
// old sector 1, composing and writing the boot manager) and the steps that run whenever the
// dialog closes. The view shows the two lists and the check box and forwards the commands.
#pragma once

#include <vector>

#include "app/dialog_outcome.h"
#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

// Ok's answer on a disk without the boot manager whose boot table holds no partition the boot
// manager could start (a blank disk, say).
inline constexpr const char* kNothingToInstallText =
    "There is nothing to install: the boot table holds no partition that the boot manager "
    "could start. Create one with a partitioning tool first (fdisk or cfdisk, for example), "
    "then choose Install again and move it to \"New primary boottable\" with Move >.";

// What Cancel and Esc ask while partitions moved into the new boot table wait for Ok.
inline constexpr char kInstallUnsavedText[] =
    "The changes to the boot table are not saved.\nClose Install and drop them?";

class TInstallBehaviour {
 public:
  TInstallBehaviour(TProgramState& state, TPrompts& prompts);

  // Left list "Original boottable": the boot-table slots not chosen. Right list "New primary
  // boottable": the chosen ones, in the order in which they fill the primary table. The slots
  // (1..4) each line stands for, in the order of the lines; the lines are rendered from them.
  std::vector<int> BootSlots;
  std::vector<int> ChosenSlots;
  TListState BootSlotList;
  TListState ChosenList;
  bool SaveOldTable = true;

  // Moves the focused line to the end of the other list and focuses the first line of both.
  // Lines of extended or dummy partitions and of unused slots do not go to the right.
  void MoveRight();
  void MoveLeft();

  // Close: the dialog ends with Ok. With nothing chosen the dialog stays open; on a disk
  // without the boot manager and without a partition to choose it says what to do.
  TDialogOutcome Ok();

  // Cancel and Esc: true when the dialog may close. While Ok would install the partitions
  // moved to the right, only after the question, whose Yes drops them.
  bool MayCancel();

  // Run once, whichever way the dialog ends: the tone, track 0 read again, both lists and
  // the enabled commands made to match it.
  void Close();

 private:
  TDialogOutcome OkNotInstalled();
  TDialogOutcome OkInstalled();
  // Some line of the left list may go to the right.
  bool HasMovablePartition() const;
  bool SaveOldSector();
  void Error(const std::string& text);
  void WriteComposed(const TMasterBoot& fresh);
  void ShowLists();

  TProgramState& state_;
  TPrompts& prompts_;
  // Sectors 2 to 5 as read when the dialog opened: what Ok checks and composes from.
  TManagerImage diskManager_;
};

}  // namespace veldor

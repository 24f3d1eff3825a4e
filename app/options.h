// What the Options dialog does with the boot manager's three option bytes: the texts and
// choices it opens with, the names of the twelve default-entry items, and OK with its three
// refusals. The view shows the fields and forwards the commands.
#pragma once

#include <optional>
#include <string>

#include "app/actions.h"
#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

inline constexpr int kAutobootTextLimit = 3;
inline constexpr int kDefaultEntryItems = 12;

inline constexpr char kUnusedDefaultMessage[] = "You have selected an unused partition as default";
inline constexpr char kAutobootErrorMessage[] = "Error in Autoboot field";
inline constexpr char kAutobootRangeMessage[] = "Autoboot time out of range (1..99)";

class TOptionsBehaviour {
 public:
  TOptionsBehaviour(TProgramState& state, TPrompts& prompts);

  // What the controls show; the view writes the user's choices back before each command.
  std::string AutobootText;  // the autoboot seconds decoded from packed BCD
  int DefaultEntry = 0;      // 0-based; 12 or more marks no item
  bool Thruboot = false;

  // Item j (0..11): the name of entry j + 1 as the upper list shows it, or "unused".
  std::string EntryItemText(int j) const;

  // A command that reached the dialog: Save from the OK button, which does nothing while Save
  // is disabled, or one of the top-row and status lines. Nothing while the dialog stays open;
  // else Ok, when OK stored the options or another command closed the dialog. Cancel ends the
  // dialog without asking here.
  std::optional<TAnswer> HandleCommand(TAction command);

 private:
  std::optional<TAnswer> Ok();
  void Inform(const char* text);

  TProgramState& state_;
  TPrompts& prompts_;
};

}  // namespace veldor

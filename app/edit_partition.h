// What the Edit partition dialog does with entry k of the primary partition table: the texts
// and type choice it opens with, Check, and Ok (the prompt for a type code that is not listed,
// the entry, its line in the upper list and its name record). The view shows EditData and
// forwards the two commands. Each end shows as cylinder, head and sector; an end past cylinder
// 1023 shows where its linear fields put it, and its cylinder field takes any cylinder up to the
// disk's last; Ok then writes the linear fields exactly and the CHS fields of such an end as
// cylinder 1023 with the highest head and sector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/dialog_outcome.h"
#include "app/program_state.h"
#include "app/prompts.h"

namespace veldor {

// Position of the type item that asks for its code.
inline constexpr int kOtherTypeIndex = 13;

// The texts and the choice the dialog's controls hold, in the order of the controls. The name
// is UTF-8 as the user sees it; the tables keep it in code page 437.
struct TEditPartitionData {
  std::string NameText;         // up to 40 characters
  std::string FirstTrackText;   // up to 6
  std::string FirstHeadText;    // up to 3
  std::string FirstSectorText;  // up to 3
  std::string LastTrackText;    // up to 6
  std::string LastHeadText;     // up to 3
  std::string LastSectorText;   // up to 3
  int TypeIndex = 0;            // 0..13
};

inline constexpr int kNameTextLimit = 40;
// Six digits: cylinders past 1023 of a disk up to 2 TiB under 255 heads and 63 sectors.
inline constexpr int kTrackTextLimit = 6;
inline constexpr int kHeadTextLimit = 3;
inline constexpr int kSectorTextLimit = 3;

// A type code as the user types it: hexadecimal, bare or as 83h, 0x83 or $83. Nothing when it
// is not one; the caller checks the range.
std::optional<int32_t> ParseTypeCode(std::string_view text);
// The forms a type code may take, shown when one is refused.
inline constexpr char kTypeCodeFormsText[] = "Type the code in hexadecimal: 83, 83h or 0x83";

class TEditPartitionBehaviour {
 public:
  // k: 1..N, the entry of the focused line of the upper list; the dialog shows and edits its
  // row of the table model.
  TEditPartitionBehaviour(TProgramState& state, TPrompts& prompts, int k);

  int EntrySlot() const { return entrySlot_; }
  // The code of an entry whose type is not listed, else 0.
  uint8_t OtherType() const { return otherType_; }

  // Text of type item 0..13; item 13 shows the remembered code ("FF" for a listed type).
  std::string TypeItemText(int index) const;
  // "<" and the exclusive upper bound of each address field.
  std::string CylinderBoundText() const;
  std::string HeadBoundText() const;
  std::string SectorBoundText() const;

  // What the controls show; the view writes the user's texts back before each command.
  TEditPartitionData EditData;

  // Shows exactly one message and changes nothing.
  void Check();
  // Close: the entry, its line and its name record were changed; the dialog ends with Ok.
  // The other type's code is asked for; cancelling that question cancels the Ok.
  TDialogOutcome Ok();

 private:
  std::optional<uint8_t> AskOtherType();

  TProgramState& state_;
  TPrompts& prompts_;
  int entrySlot_;
  uint8_t otherType_ = 0;
  bool typeUnlisted_ = false;  // the entry's type is none of the thirteen listed codes
};

}  // namespace veldor

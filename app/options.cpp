#include "app/options.h"

#include "text/cp437.h"
#include "text/number_entry.h"
#include "trackzero/manager_image.h"
#include "trackzero/track_zero.h"

namespace veldor {

TOptionsBehaviour::TOptionsBehaviour(TProgramState& state, TPrompts& prompts)
    : state_(state), prompts_(prompts) {
  const auto& bytes = state_.Tables.Manager().Bytes;
  AutobootText = std::to_string(DecodeBcd(bytes[mgr_offset::kAutobootTime]));
  DefaultEntry = bytes[mgr_offset::kDefaultEntry];
  // The check box shows bit 0 of the flag byte.
  Thruboot = (bytes[mgr_offset::kThruboot] & 0x01) != 0;
}

std::string TOptionsBehaviour::EntryItemText(int j) const {
  if (j < 0 || j >= state_.Tables.PrimaryCount()) return "unused";
  return Cp437ToUtf8(ShownName(state_.Tables.PrimaryRow(j + 1)));
}

std::optional<TAnswer> TOptionsBehaviour::HandleCommand(TAction command) {
  if (command == TAction::Save) {
    if (!state_.Commands.IsEnabled(TAction::Save)) return std::nullopt;
    return Ok();
  }
  // Any other command (Alt-X, for one) only closes the dialog; nothing is stored and the
  // command goes no further.
  return TAnswer::Ok;
}

std::optional<TAnswer> TOptionsBehaviour::Ok() {
  const int n = state_.Tables.PrimaryCount();
  if (DefaultEntry < 0 || DefaultEntry > n - 1) {
    Inform(kUnusedDefaultMessage);
    return std::nullopt;
  }
  const std::optional<int32_t> seconds = ConvertNumber(AutobootText);
  if (!seconds) {
    Inform(kAutobootErrorMessage);
    return std::nullopt;
  }
  if (*seconds < 1 || *seconds > 99) {
    Inform(kAutobootRangeMessage);
    return std::nullopt;
  }
  // Everything is checked before anything is stored, so that a refused OK followed by Cancel
  // leaves the options as they were.
  state_.Tables.SetOptions(DefaultEntry, Thruboot, *seconds);
  state_.Unsaved = true;
  return TAnswer::Ok;
}

void TOptionsBehaviour::Inform(const char* text) {
  prompts_.MessageBox(text, TMessageKind::Information, TButtons::Ok);
}

}  // namespace veldor

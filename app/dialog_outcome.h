// What a dialog's OK button leads to, for every dialog whose OK can refuse.
#pragma once

namespace veldor {

// StayOpen: OK found something to correct and said so; the dialog keeps its fields. Close: OK
// did its work and the dialog ends.
enum class TDialogOutcome { StayOpen, Close };

}  // namespace veldor

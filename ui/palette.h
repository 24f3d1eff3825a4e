// The colours of each role, as Turbo Vision users know them: a blue desktop, grey dialogs with
// green buttons, cyan lists, white-on-blue input lines, black-on-grey top and status lines. A
// monochrome terminal gets bold, reverse and underline instead.
#pragma once

#include <cstdint>

#include "ui/canvas.h"

namespace veldor::ui {

// Colours 0 to 15 in the ANSI order (0 black, 1 red, 2 green, 3 brown, 4 blue, 5 magenta,
// 6 cyan, 7 light grey; 8 to 15 their bright forms).
struct TColours {
  uint8_t Foreground = 7;
  uint8_t Background = 0;
  // On a terminal without colours.
  bool Bold = false, Reverse = false, Underline = false;
};

// The colours of a role on a terminal of 16 colours or more.
const TColours& ColoursOf(TRole role);
// The colours of a role on a terminal of `colours` colours (0: none). A terminal of fewer
// than 16 shows a bright foreground as bold and a bright background in its dark form; the
// default button, which only its bright green sets apart from the other buttons, has bright
// text there instead.
TColours ColoursOf(TRole role, int colours);

}  // namespace veldor::ui

#include "ui/palette.h"

#include <array>
#include <utility>

namespace veldor::ui {

namespace {

constexpr TColours C(uint8_t fg, uint8_t bg, bool bold = false, bool reverse = false,
                     bool underline = false) {
  return {fg, bg, bold, reverse, underline};
}

// Turbo Vision's colours, where they read well on the terminals people use: its white on light
// grey (active title, focused label) and yellow on green or grey (hot letters, the
// default button) are nearly invisible in xterm's palette, whose grey and green are much
// lighter than a VGA card's; those take dark text or a dark background here. Every role has at
// least the contrast Turbo Vision's own colour gives on the same terminal (tests/ui check it
// in xterm's and the Linux console's palettes). A frame has the colours of its dialog, so that
// its sides cost no colour change on the wire; the title of the dialog on top stands out.
constexpr std::array<TColours, static_cast<size_t>(TRole::Count)> kPalette = {
    C(7, 4),                       // Desktop
    C(0, 7, false, true),          // MenuLine
    C(1, 7, true, true),           // MenuLineHot
    C(0, 7),                       // Dialog
    C(0, 7, true),                 // Frame
    C(0, 7),                       // FramePassive
    C(4, 7, true),                 // Title
    C(0, 7),                       // Label
    C(1, 7, false, false, true),   // LabelHot
    C(15, 4, true),                // LabelFocused
    C(0, 2, false, true),          // Button
    C(4, 2, false, true, true),    // ButtonHot
    C(0, 10, false, true),         // ButtonDefault
    C(4, 10, false, true, true),   // ButtonDefaultHot
    C(15, 4, true, true),          // ButtonFocused
    C(11, 4, true, true, true),    // ButtonFocusedHot
    C(8, 7),                       // ButtonDisabled
    C(0, 7),                       // ButtonShadow
    C(8, 0),                       // Shadow
    C(0, 6),                       // List
    C(15, 2, true, true),          // ListFocused
    C(0, 7, false, false, true),   // ListSelected
    C(4, 6),                       // ScrollBar
    C(15, 4, false, false, true),  // Input
    C(15, 2, true, true),          // InputSelected
    C(10, 4, true, false, true),   // InputArrow
    C(0, 6),                       // Cluster
    C(15, 6, true),                // ClusterFocused
};

// Roles whose colours differ on a terminal of eight colours (TERM=linux, the console): there
// the default button's bright green background falls onto the other buttons' green, so its
// text is bright white, which such a terminal draws as bold white.
constexpr std::pair<TRole, TColours> kEightColourForms[] = {
    {TRole::ButtonDefault, C(15, 2, false, true)},
};

}  // namespace

const TColours& ColoursOf(TRole role) {
  const auto i = static_cast<size_t>(role);
  return kPalette[i < kPalette.size() ? i : 0];
}

TColours ColoursOf(TRole role, int colours) {
  if (colours >= 8 && colours < 16)
    for (const auto& [r, c] : kEightColourForms)
      if (r == role) return c;
  return ColoursOf(role);
}

}  // namespace veldor::ui

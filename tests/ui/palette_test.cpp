// The colours of the roles against Turbo Vision's own palette, measured as WCAG contrast in the
// two 16-colour palettes people meet: xterm's defaults and the Linux console's (a VGA card's).
#include "ui/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace veldor::ui {
namespace {

using TRgbPalette = std::array<uint32_t, 16>;  // ANSI order, 0xRRGGBB

constexpr TRgbPalette kXterm = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr TRgbPalette kLinuxConsole = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                       0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                       0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

double Channel(uint32_t v) {
  const double c = static_cast<double>(v & 0xFF) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
  return 0.2126 * Channel(rgb >> 16) + 0.7152 * Channel(rgb >> 8) + 0.0722 * Channel(rgb);
}

double Contrast(const TRgbPalette& p, int fg, int bg) {
  const double a = Luminance(p[static_cast<size_t>(fg)]);
  const double b = Luminance(p[static_cast<size_t>(bg)]);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Turbo Vision's attribute of each role (its gray dialog and application palette), as ANSI
// foreground and background.
struct TReference {
  TRole Role;
  int Foreground, Background;
};
constexpr TReference kTurboVision[] = {
    {TRole::Desktop, 4, 7},        {TRole::MenuLine, 0, 7},
    {TRole::MenuLineHot, 1, 7},    {TRole::Dialog, 0, 7},
    {TRole::Frame, 15, 7},         {TRole::Title, 15, 7},
    {TRole::FramePassive, 0, 7},   {TRole::Label, 0, 7},
    {TRole::LabelHot, 11, 7},      {TRole::LabelFocused, 15, 7},
    {TRole::Button, 0, 2},         {TRole::ButtonHot, 11, 2},
    {TRole::ButtonDefault, 14, 2}, {TRole::ButtonDefaultHot, 11, 2},
    {TRole::ButtonFocused, 15, 2}, {TRole::ButtonFocusedHot, 11, 2},
    {TRole::ButtonDisabled, 8, 7}, {TRole::ButtonShadow, 0, 7},
    {TRole::Shadow, 8, 0},         {TRole::List, 0, 6},
    {TRole::ListFocused, 15, 2},   {TRole::ListSelected, 11, 6},
    {TRole::ScrollBar, 4, 6},      {TRole::Input, 15, 4},
    {TRole::InputSelected, 15, 2}, {TRole::InputArrow, 10, 4},
    {TRole::Cluster, 0, 6},        {TRole::ClusterFocused, 15, 6},
};

TEST(Palette, EveryRoleReadsAtLeastAsWellAsTurboVisionsOwnColourOnTheSameTerminal) {
  ASSERT_EQ(std::size(kTurboVision), static_cast<size_t>(TRole::Count)) << "a role is missing";
  for (const TRgbPalette* p : {&kXterm, &kLinuxConsole}) {
    for (const TReference& r : kTurboVision) {
      const TColours& c = ColoursOf(r.Role);
      SCOPED_TRACE(static_cast<int>(r.Role));
      EXPECT_GE(Contrast(*p, c.Foreground, c.Background) + 1e-9,
                Contrast(*p, r.Foreground, r.Background))
          << (p == &kXterm ? "xterm" : "Linux console");
    }
  }
}

TEST(Palette, TitlesFocusedLabelsHotLettersAndTheUnfocusedSelectedLineAreClearlyReadable) {
  // Turbo Vision's white or yellow on light grey and green falls to 1.2 to 2 in xterm.
  for (const TRgbPalette* p : {&kXterm, &kLinuxConsole}) {
    for (const TRole role : {TRole::Title, TRole::LabelFocused, TRole::LabelHot, TRole::ButtonHot,
                             TRole::ButtonDefault, TRole::ButtonDefaultHot, TRole::ListSelected}) {
      const TColours& c = ColoursOf(role);
      EXPECT_GE(Contrast(*p, c.Foreground, c.Background), 3.0)
          << static_cast<int>(role) << (p == &kXterm ? " xterm" : " Linux console");
    }
  }
}

TEST(Palette, TheThreeListLinesAndTheHotLettersStandApart) {
  const auto look = [](TRole r) {
    const TColours& c = ColoursOf(r);
    return c.Foreground * 16 + c.Background;
  };
  EXPECT_NE(look(TRole::List), look(TRole::ListSelected));
  EXPECT_NE(look(TRole::List), look(TRole::ListFocused));
  EXPECT_NE(look(TRole::ListSelected), look(TRole::ListFocused));
  for (const auto& [plain, hot] : {std::pair{TRole::Button, TRole::ButtonHot},
                                   {TRole::ButtonDefault, TRole::ButtonDefaultHot},
                                   {TRole::ButtonFocused, TRole::ButtonFocusedHot},
                                   {TRole::Label, TRole::LabelHot}}) {
    EXPECT_NE(ColoursOf(plain).Foreground, ColoursOf(hot).Foreground);
    EXPECT_EQ(ColoursOf(plain).Background, ColoursOf(hot).Background);
  }
}

// What a terminal of eight colours shows of a role: a bright foreground as bold, which the
// Linux console draws in the bright colour; a bright background in its dark form.
std::pair<int, int> OnEightColours(TRole role) {
  const TColours c = ColoursOf(role, 8);
  return {c.Foreground, c.Background & 7};
}

TEST(Palette, OnEightColoursTheDefaultButtonStandsApartFromTheOtherButtons) {
  const auto [fg, bg] = OnEightColours(TRole::ButtonDefault);
  EXPECT_NE(OnEightColours(TRole::ButtonDefault), OnEightColours(TRole::Button));
  EXPECT_NE(OnEightColours(TRole::ButtonDefault), OnEightColours(TRole::ButtonFocused));
  EXPECT_GE(Contrast(kLinuxConsole, fg, bg), 3.0);
  // Its hot letter still differs from the rest of its title.
  EXPECT_NE(OnEightColours(TRole::ButtonDefaultHot).first, fg);
  EXPECT_EQ(OnEightColours(TRole::ButtonDefaultHot).second, bg);
}

TEST(Palette, TerminalsOfSixteenColoursOrMoreAndMonochromeOnesKeepEveryRolesColours) {
  for (const int colours : {0, 16, 88, 256}) {
    for (size_t i = 0; i < static_cast<size_t>(TRole::Count); ++i) {
      const auto role = static_cast<TRole>(i);
      const TColours got = ColoursOf(role, colours);
      const TColours& want = ColoursOf(role);
      SCOPED_TRACE(std::to_string(colours) + " colours, role " + std::to_string(i));
      EXPECT_EQ(got.Foreground, want.Foreground);
      EXPECT_EQ(got.Background, want.Background);
      EXPECT_EQ(got.Bold, want.Bold);
      EXPECT_EQ(got.Reverse, want.Reverse);
      EXPECT_EQ(got.Underline, want.Underline);
    }
  }
}

}  // namespace
}  // namespace veldor::ui

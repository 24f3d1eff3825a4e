// The F1 help box: sized to its text, a page of rows at a time with the keys that scroll it
// named in its frame, centred on the desktop like every box.
#include "ui/help_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "tests/ui/scripted_terminal.h"
#include "ui/program.h"

namespace veldor::ui {
namespace {

// "row 1\nrow 2\n...": rows that say where they stand.
std::wstring NumberedRows(int count) {
  std::wstring text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? L"\n" : L"") + (L"row " + std::to_wstring(i));
  return text;
}

// The box drawn alone: its text rows (inside the frame) and its bottom frame row.
struct TDrawn {
  std::wstring FirstRow, LastRow, BottomFrame;
};

TDrawn Draw(const THelpBox& box) {
  TCanvas canvas(box.Bounds.BX + 2, box.Bounds.BY + 2);
  box.Draw(canvas, {0, 0});
  const TRect r = box.Bounds;
  const int rows = box.Text().Bounds.Height();
  auto trimmed = [](std::wstring s) { return s.substr(0, s.find_last_not_of(L' ') + 1); };
  return {trimmed(canvas.RowText(r.AY + 1, r.AX + 2, r.Width() - 4)),
          trimmed(canvas.RowText(r.AY + rows, r.AX + 2, r.Width() - 4)),
          canvas.RowText(r.BY - 1, r.AX, r.Width())};
}

TEST(HelpBox, IsSizedToItsTextAndTitleAndShowsAtMostAPageOfRows) {
  struct TCase {
    const char* Name;
    std::wstring Title, Text;
    int Width, Height;
  };
  const TCase cases[] = {
      // A blank column and the frame on each side; the frame's rows and the button's two.
      {"text wider than the title", L"Help", L"twelve chars\nshort", 12 + 4, 2 + 4},
      {"title wider than the text", L"Help: Install Ornika-Bootmanager", L"short", 32 + 2 + 4,
       1 + 4},
      // The bottom frame names the keys that scroll: " more: PgUp/PgDn " is 17 cells.
      {"more rows than a page", L"Help", NumberedRows(30), 17 + 4, kHelpPageRows + 4},
      {"a row wider than the layout", L"Help", std::wstring(120, L'x'), kLayoutWidth, 1 + 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(THelpBox::WidthFor(c.Title, c.Text), c.Width);
    EXPECT_EQ(THelpBox::HeightFor(c.Text), c.Height);
  }
}

TEST(HelpBox, ScrollsALongTextAndItsFrameSaysWhereMoreFollows) {
  const int count = kHelpPageRows + 5;
  const std::wstring text = NumberedRows(count);
  THelpBox box{{0, 0, THelpBox::WidthFor(L"Help", text), THelpBox::HeightFor(text)}, L"Help", text};
  const int lastTop = count - kHelpPageRows;  // the top row once the end is in view
  struct TStep {
    TKeyCode Key;
    int Top;
    const wchar_t* Hint;  // in the bottom frame
  };
  const TStep steps[] = {
      {0, 0, L" more: PgDn "},
      {key::kDown, 1, L" more: PgUp/PgDn "},
      {key::kPageDown, lastTop, L" back: PgUp "},
      {key::kDown, lastTop, L" back: PgUp "},  // no further than the end
      {key::kUp, lastTop - 1, L" more: PgUp/PgDn "},
      {key::kPageUp, 0, L" more: PgDn "},
      {key::kUp, 0, L" more: PgDn "},
      {key::kEnd, lastTop, L" back: PgUp "},
      {key::kHome, 0, L" more: PgDn "},
  };
  for (const TStep& s : steps) {
    if (s.Key != 0) {
      EXPECT_TRUE(box.HandleKey(s.Key));
    }
    SCOPED_TRACE(s.Top);
    EXPECT_EQ(box.Text().TopRow(), s.Top);
    const TDrawn d = Draw(box);
    EXPECT_EQ(d.FirstRow, L"row " + std::to_wstring(s.Top + 1));
    EXPECT_EQ(d.LastRow, L"row " + std::to_wstring(s.Top + kHelpPageRows));
    EXPECT_NE(d.BottomFrame.find(s.Hint), std::wstring::npos) << d.BottomFrame;
  }
}

TEST(HelpBox, AShortTextDoesNotScrollAndItsFrameHasNoHint) {
  const std::wstring text = NumberedRows(3);
  THelpBox box{{0, 0, 40, THelpBox::HeightFor(text)}, L"Help", text};
  for (const TKeyCode k : {key::kDown, key::kPageDown, key::kEnd}) box.HandleKey(k);
  EXPECT_EQ(box.Text().TopRow(), 0);
  const TDrawn d = Draw(box);
  EXPECT_EQ(d.FirstRow, L"row 1");
  EXPECT_EQ(d.LastRow, L"row 3");
  EXPECT_EQ(d.BottomFrame.find(L"Pg"), std::wstring::npos) << d.BottomFrame;
}

// Where a text first stood on a screen shown: its column and row.
std::optional<TPoint> Find(const test::TScriptedTerminal& io, const std::wstring& text) {
  for (const std::wstring& screen : io.Screens()) {
    const size_t at = screen.find(text);
    if (at == std::wstring::npos) continue;
    const size_t rowStart = screen.rfind(L'\n', at);
    const size_t start = rowStart == std::wstring::npos ? 0 : rowStart + 1;
    const int row = static_cast<int>(
        std::count(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(start), L'\n'));
    return TPoint{static_cast<int>(at - start), row};
  }
  return std::nullopt;
}

TEST(HelpBox, F1ShowsTheBoxCentredOnTheDesktopAtEverySizeAndEscOrOkClosesIt) {
  const std::wstring text = NumberedRows(kHelpPageRows + 2);
  for (const auto& [width, height] : {std::pair{80, 24}, std::pair{132, 43}}) {
    SCOPED_TRACE(width);
    test::TScriptedTerminal io{width, height};
    TProgram program{io, L"Veldor"};
    TDialog main{{0, 0, 80, 23}, L""};
    main.Help = text;
    main.OnStatusCommand = [&](TCommand) { program.Quit(); };
    // Esc closes the first box, Enter (its OK button) the second.
    io.Keys({key::kF1, key::kPageDown, key::kEsc, key::kF1, key::kEnter, key::Alt(L'x')});
    program.Run(main);
    EXPECT_TRUE(io.ScriptDone());
    const int boxWidth = THelpBox::WidthFor(L"Help", text);
    const int boxHeight = THelpBox::HeightFor(text);
    // The text's first row stands inside the frame and a blank column; the desktop starts
    // below the top-row line.
    const std::optional<TPoint> first = Find(io, L"row 1 ");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->X - 2, (width - boxWidth) / 2);
    EXPECT_EQ(first->Y - 1, 1 + (height - 2 - boxHeight) / 2);
    // After PgDn the last row shows where the page's last row stood.
    const std::optional<TPoint> last = Find(io, L"row " + std::to_wstring(kHelpPageRows + 2));
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (TPoint{first->X, first->Y + kHelpPageRows - 1}));
    // Closed, the screen is the main window's again.
    EXPECT_EQ(io.Screens().back().find(L"row "), std::wstring::npos);
  }
}

}  // namespace
}  // namespace veldor::ui

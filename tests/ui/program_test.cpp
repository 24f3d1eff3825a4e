// The program's loop on a scripted terminal: the two lines, modal and modeless dialogs,
// shadows and clicks.
#include "ui/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/scripted_terminal.h"

namespace veldor::ui {
namespace {

using test::TScriptedTerminal;

// Runs the program's loop on a terminal that plays back scripted keys and clicks, then checks the
// commands received and the last screen drawn. A test queues its input first and calls Run, which
// returns once a handler has called Quit, so each script has to lead to such a handler. Dialog
// coordinates start below the top line: a dialog's row 0 is screen row 1. The terminal is declared
// before the program because members are built in that order and the program is constructed on it.
struct TProgramFixture : ::testing::Test {
  TScriptedTerminal io;
  TProgram program{io, L"Veldor by someone"};
};

// A dialog whose text says whether it was refreshed before it was drawn.
struct TRefreshedDialog final : TDialog {
  // The member text is already built when the constructor's body runs, so it can be inserted here.
  TRefreshedDialog() : TDialog({0, 0, 80, 23}, L"") { Insert(text); }
  void Refresh() override { text.SetText(L"refreshed"); }
  TStaticText text{{2, 2, 20, 3}, L"as built"};
};

TEST_F(TProgramFixture, EachRedrawRefreshesTheDialogsBeforeDrawingThem) {
  TRefreshedDialog main;
  main.OnStatusCommand = [&](TCommand) { program.Quit(); };
  io.Keys({key::Alt(L'x')});
  program.Run(main);
  // The text is on row 2 of a dialog that starts on screen row 1, hence row 3.
  EXPECT_NE(io.Last().RowText(3).find(L"refreshed"), std::wstring::npos);
  EXPECT_EQ(io.Last().RowText(3).find(L"as built"), std::wstring::npos);
}

TEST_F(TProgramFixture, TheLinesTakeF10AltXAndTheirClicksForTheDialogOnTop) {
  TDialog main{{0, 0, 80, 23}, L""};
  TButton b{{65, 1, 78, 3}, L"~A~dd"};
  main.Insert(b);
  std::vector<TCommand> seen;
  // Two keys and two clicks make four commands; quitting any sooner would leave input unread.
  main.OnStatusCommand = [&](TCommand c) {
    seen.push_back(c);
    if (seen.size() == 4) program.Quit();
  };
  io.Keys({key::kF10, key::Alt(L'x')});
  io.Click(3, 0);
  io.Click(3, 24);
  program.Run(main);
  EXPECT_EQ(seen, (std::vector<TCommand>{cmAbout, cmQuit, cmAbout, cmQuit}));
  const TCanvas& c = io.Last();
  EXPECT_EQ(c.RowText(0, 0, 18), L" Veldor by someone");
  EXPECT_EQ(c.RowText(24, 0, 11), L" Alt-X Exit");
  // Column 1 is the A of Alt-X, the hot part of the item; column 7 is the E of Exit.
  EXPECT_EQ(c.At(1, 24).Role, TRole::MenuLineHot);
  EXPECT_EQ(c.At(7, 24).Role, TRole::MenuLine);
  // The main window fills the desktop: its frame on rows 1 and 23, its button on row 2.
  EXPECT_EQ(c.At(0, 1).Ch, glyph::kTopLeft);
  EXPECT_EQ(c.At(79, 23).Ch, glyph::kBottomRight);
  // The button is 13 columns wide: 12 for its face and one for the shadow at its right edge.
  EXPECT_EQ(c.RowText(2, 65, 13), L"    Add     \u2584");
}

TEST_F(TProgramFixture, EscEndsAModalDialogButNotTheMainWindow) {
  TDialog main{{0, 0, 80, 23}, L""};
  TButton open{{65, 1, 78, 3}, L"~O~pen"};
  main.Insert(open);
  TCommand result = 0;
  open.OnPress = [&] {
    TDialog box{{16, 4, 63, 20}, L"About..."};
    TButton ok{{18, 13, 28, 15}, L"OK", true};
    ok.OnPress = [&box] { box.End(cmCancel); };
    box.Insert(ok);
    box.FocusNext();
    // Execute runs the box's own loop inside the button's handler and returns the command given to
    // End, so the local box outlives its use.
    result = program.Execute(box);
    program.Quit();
  };
  // The first Esc reaches the main window and must change nothing, Alt-O opens the box, and the
  // second Esc ends it. Had the first one ended the program, the rest of the script would stay
  // unread.
  io.Keys({key::kEsc, key::Alt(L'o'), key::kEsc});
  program.Run(main);
  EXPECT_EQ(result, cmCancel);
  EXPECT_TRUE(io.Showed(L"About..."));
  EXPECT_TRUE(io.ScriptDone());
}

TEST_F(TProgramFixture, AModalDialogCastsAShadowAndTheWindowBelowIsPassive) {
  TDialog main{{0, 0, 80, 23}, L""};
  TDialog box{{16, 4, 63, 20}, L"About..."};
  // F10 opens the box from the main window's handler; Alt-X then goes to the box, now on top, and
  // its handler does the checking.
  main.OnStatusCommand = [&](TCommand) { program.Execute(box); };
  box.OnStatusCommand = [&](TCommand c) {
    if (c == cmQuit) {
      // Draws the screen anew with the box still open, so that the checks see both windows.
      program.Redraw();
      const TCanvas& c2 = io.Last();
      // Screen rows: the box on 5..20, columns 16..62; its shadow right (63, 64) and below.
      EXPECT_EQ(c2.At(63, 6).Role, TRole::Shadow);
      EXPECT_EQ(c2.At(64, 21).Role, TRole::Shadow);
      EXPECT_EQ(c2.At(17, 21).Role, TRole::Dialog) << "left of the shadow";
      // The shadow is moved two columns right and one row down: below a box that starts at column
      // 16 it starts at 18.
      EXPECT_EQ(c2.At(18, 21).Role, TRole::Shadow);
      EXPECT_EQ(c2.At(0, 1).Role, TRole::FramePassive);
      EXPECT_EQ(c2.At(16, 5).Role, TRole::Frame);
      // Both loops have to end: End finishes the box, Quit the main window's.
      box.End(cmCancel);
      program.Quit();
    }
  };
  io.Keys({key::kF10, key::Alt(L'x')});
  program.Run(main);
  EXPECT_TRUE(io.ScriptDone());
}

TEST_F(TProgramFixture, ClicksGoToTheDialogOnTopOnly) {
  TDialog main{{0, 0, 80, 23}, L""};
  // On the screen this button takes columns 2 to 11, clear of the box's 20 to 49. Its click is
  // thus ignored because another dialog is on top, not because the box covers it.
  TButton under{{2, 1, 12, 3}, L"Under"};
  int underPressed = 0;
  under.OnPress = [&] { ++underPressed; };
  main.Insert(under);
  TDialog box{{20, 5, 50, 15}, L"Box"};
  TButton inBox{{2, 2, 12, 4}, L"In"};
  int boxPressed = 0;
  inBox.OnPress = [&] {
    ++boxPressed;
    box.End(cmOK);
  };
  box.Insert(inBox);
  main.OnStatusCommand = [&](TCommand) {
    program.Execute(box);
    program.Quit();
  };
  io.Keys({key::kF10});
  io.Click(4, 2);   // the main window's button, under the box: ignored
  io.Click(24, 8);  // the box's button: screen row 1 + 5 + 2
  program.Run(main);
  EXPECT_EQ(underPressed, 0);
  EXPECT_EQ(boxPressed, 1);
}

TEST_F(TProgramFixture, TheStatusLineShowsInformationOnItsRightAndTheCursorOfAnInputLine) {
  TDialog main{{0, 0, 80, 23}, L""};
  TInputLine line{{10, 2, 20, 3}, 8};
  main.Insert(line);
  main.OnStatusCommand = [&](TCommand) { program.Quit(); };
  program.SetStatusInfo(L"disk.img 39 MB");
  io.Text(L"ab");
  io.Keys({key::kF10});
  program.Run(main);
  EXPECT_EQ(io.Last().RowText(24, 65, 14), L"disk.img 39 MB");
  // The line starts at column 10, one column precedes its text and two letters were typed: 10 + 1
  // + 2 is 13.
  EXPECT_EQ(io.LastCursor(), (TPoint{13, 3}));
}

TEST_F(TProgramFixture, TheStatusInformationIsMadeForTheRoomBesideTheExitItem) {
  TDialog main{{0, 0, 80, 23}, L""};
  main.OnStatusCommand = [&](TCommand) { program.Quit(); };
  std::vector<int> rooms;
  // Longer than the room: it is cut at the room's end, never drawn over the item.
  program.SetStatusInfo([&rooms](int room) {
    rooms.push_back(room);
    // Five characters too many: with a room of 57 the text has 62, and the last five must not
    // show.
    return std::wstring(static_cast<size_t>(room) + 5, L'x');
  });
  io.Keys({key::kF10});
  program.Run(main);
  ASSERT_FALSE(rooms.empty());
  // " Alt-X Exit  F1 Help" takes columns 0 to 19, two blanks follow, the last column stays
  // blank; a window without controls has no hint.
  EXPECT_EQ(rooms.back(), 80 - 1 - 22);
  const TCanvas& c = io.Last();
  EXPECT_EQ(c.RowText(24, 0, 22), L" Alt-X Exit  F1 Help  ");
  EXPECT_EQ(c.RowText(24, 22, 57), std::wstring(57, L'x'));
  EXPECT_EQ(c.At(79, 24).Ch, L' ');
}

TEST(ProgramStatusLine, FollowsTheTerminalsWidth) {
  for (const int width : {80, 132}) {
    test::TScriptedTerminal io{width, 25};
    TProgram program{io, L"Veldor"};
    TDialog main{{0, 0, 80, 23}, L""};
    main.OnStatusCommand = [&](TCommand) { program.Quit(); };
    program.SetStatusInfo([](int room) { return L"room " + std::to_wstring(room); });
    io.Keys({key::kF10});
    program.Run(main);
    // The room is the width less 23 columns: 57 at a width of 80, 109 at 132.
    const std::wstring text = L"room " + std::to_wstring(width - 23);
    // The text ends just before the last column: "room 57" has 7 characters and starts at 72,
    // "room 109" has 8 and starts at 123.
    const int x = width - 1 - static_cast<int>(text.size());
    EXPECT_EQ(io.Last().RowText(24, x, static_cast<int>(text.size()) + 1), text + L" ") << width;
  }
}

}  // namespace
}  // namespace veldor::ui

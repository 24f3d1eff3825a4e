// The controls on a canvas: where and how they draw, what their keys and clicks do.
#include "ui/views.h"

#include <gtest/gtest.h>

#include "app/command_set.h"

namespace veldor::ui {
namespace {

// A dialog at the desktop's top-left, drawn with its corner at screen cell (0, 0).
TCanvas Drawn(const TDialog& d) {
  TCanvas c(80, 25);
  d.Draw(c, {0, 0});
  return c;
}

TEST(Canvas, MarkedTextShowsTheHotLetterInItsOwnRole) {
  TCanvas c(20, 2);
  EXPECT_EQ(c.MarkedText(1, 0, L"Re~l~oad", TRole::Button, TRole::ButtonHot), 6);
  EXPECT_EQ(c.RowText(0, 1, 6), L"Reload");
  EXPECT_EQ(c.At(3, 0).Role, TRole::ButtonHot);
  EXPECT_EQ(c.At(2, 0).Role, TRole::Button);
  EXPECT_EQ(PlainText(L"~A~dd"), L"Add");
  EXPECT_EQ(HotKeyOf(L"DeIns~t~all"), L't');
  EXPECT_EQ(HotKeyOf(L"OK"), 0);
}

TEST(Canvas, FrameAndShadeKeepToTheClip) {
  TCanvas c(10, 5);
  c.Frame({0, 0, 4, 3}, TRole::Frame);
  EXPECT_EQ(c.RowText(0, 0, 4), L"\u250C\u2500\u2500\u2510");
  EXPECT_EQ(c.At(0, 1).Ch, glyph::kVertical);
  EXPECT_EQ(c.At(3, 2).Ch, glyph::kBottomRight);
  c.SetClip({0, 0, 10, 2});
  c.Shade({0, 1, 2, 3});
  EXPECT_EQ(c.At(0, 1).Role, TRole::Shadow);
  EXPECT_EQ(c.At(0, 1).Ch, glyph::kVertical) << "the shadow keeps the character";
  EXPECT_EQ(c.At(0, 2).Role, TRole::Frame) << "outside the clip";
}

TEST(Button, FaceTitleAndShadowStandInTheBounds) {
  TDialog d{{0, 0, 30, 6}, L""};
  TButton b{{10, 1, 23, 3}, L"~A~dd"};
  d.Insert(b);
  const TCanvas c = Drawn(d);
  // Face columns 10..21, the title centred as the layout has it, the shadow at 22 and below.
  EXPECT_EQ(c.RowText(1, 10, 13), L"    Add     \u2584");
  EXPECT_EQ(c.At(10, 1).Role, TRole::Button);
  EXPECT_EQ(c.At(14, 1).Role, TRole::ButtonHot);
  EXPECT_EQ(c.At(22, 1).Role, TRole::ButtonShadow);
  EXPECT_EQ(c.RowText(2, 10, 13), L" " + std::wstring(12, glyph::kUpperHalf));
}

TEST(Button, BoundToADisabledCommandIsGreyedSkippedAndNotPressed) {
  TCommandSet commands;
  TDialog d{{0, 0, 30, 8}, L""};
  TButton first{{1, 1, 10, 3}, L"~F~irst"}, second{{1, 3, 10, 5}, L"~S~econd"};
  int pressed = 0;
  second.OnPress = [&] { ++pressed; };
  second.Bind([&commands] { return commands.IsEnabled(TAction::Save); });
  d.Insert(first);
  d.Insert(second);
  commands.Assign({{TAction::Save, false}});
  d.FocusNext();
  d.HandleKey(key::kTab);
  EXPECT_EQ(d.Current(), &first) << "the disabled button is skipped";
  d.HandleKey(key::Alt(L's'));
  d.HandleKey(L's');
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(Drawn(d).At(2, 3).Role, TRole::ButtonDisabled);
  commands.Assign({{TAction::Save, true}});
  d.HandleKey(key::Alt(L's'));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(d.Current(), &second) << "a hot key moves the focus to its button";
  EXPECT_EQ(Drawn(d).At(1, 3).Role, TRole::ButtonFocused);
}

TEST(Dialog, TabOrderIsInsertionOrderAndAGreyedFocusMovesOn) {
  TCommandSet commands;
  TDialog d{{0, 0, 40, 10}, L""};
  TButton a{{1, 1, 9, 3}, L"A"}, b{{1, 3, 9, 5}, L"B"}, c{{1, 5, 9, 7}, L"C"};
  TStaticText text{{20, 1, 30, 2}, L"static"};
  TListBox list{{20, 3, 30, 6}};
  for (TView* v : std::initializer_list<TView*>{&a, &b, &text, &c, &list}) d.Insert(*v);
  b.Bind([&commands] { return commands.IsEnabled(TAction::Remove); });
  d.FocusNext();
  EXPECT_EQ(d.Current(), &a);
  const TView* order[] = {&b, &c, &list, &a};
  for (const TView* want : order) {
    d.HandleKey(key::kTab);
    EXPECT_EQ(d.Current(), want);
  }
  d.HandleKey(key::kBackTab);
  EXPECT_EQ(d.Current(), &list);
  d.Focus(b);
  commands.Assign({{TAction::Remove, false}});
  d.KeepFocusValid();
  EXPECT_EQ(d.Current(), &c);
}

TEST(Dialog, EnterPressesTheFocusedButtonElseTheDefaultOneAndEscCancelsOnlyWhenModal) {
  TDialog d{{0, 0, 40, 10}, L""};
  TListBox list{{1, 1, 20, 5}};
  TButton ok{{22, 1, 32, 3}, L"~O~k", true}, other{{22, 3, 32, 5}, L"Other"};
  std::string log;
  ok.OnPress = [&] { log += "ok "; };
  other.OnPress = [&] { log += "other "; };
  d.Insert(list);
  d.Insert(ok);
  d.Insert(other);
  d.FocusNext();
  d.HandleKey(key::kEnter);
  d.Focus(other);
  d.HandleKey(key::kEnter);
  d.HandleKey(L' ');
  EXPECT_EQ(log, "ok other other ");
  d.HandleKey(key::kEsc);
  EXPECT_FALSE(d.Ended());
  d.SetModal(true);
  d.HandleKey(key::kEsc);
  EXPECT_TRUE(d.Ended());
  EXPECT_EQ(d.Result(), cmCancel);
}

TEST(Dialog, APlainLetterIsAHotKeyOnlyWhenTheFocusedControlDoesNotTakeIt) {
  TDialog d{{0, 0, 40, 10}, L""};
  TInputLine line{{1, 1, 10, 2}, 5};
  TButton exit{{22, 1, 32, 3}, L"E~x~it"};
  int pressed = 0;
  exit.OnPress = [&] { ++pressed; };
  d.Insert(line);
  d.Insert(exit);
  d.FocusNext();
  d.HandleKey(L'x');
  EXPECT_EQ(line.Text(), L"x");
  EXPECT_EQ(pressed, 0);
  d.HandleKey(key::Alt(L'x'));
  EXPECT_EQ(pressed, 1);
  d.HandleKey(L'X');  // the button has the focus now
  EXPECT_EQ(pressed, 2);
}

TEST(Dialog, FrameAndCentredTitle) {
  TDialog d{{0, 0, 20, 5}, L"About..."};
  const TCanvas c = Drawn(d);
  EXPECT_EQ(c.RowText(0, 0, 20),
            L"\u250C\u2500\u2500\u2500\u2500 About... \u2500\u2500\u2500\u2500\u2510");
  EXPECT_EQ(c.At(0, 2).Ch, glyph::kVertical);
  EXPECT_EQ(c.At(19, 2).Ch, glyph::kVertical);
  EXPECT_EQ(c.At(7, 0).Role, TRole::Title) << "the title of the dialog on top stands out";
  EXPECT_EQ(c.At(2, 0).Role, TRole::Frame);
  d.SetActive(false);
  EXPECT_EQ(Drawn(d).At(0, 2).Role, TRole::FramePassive);
  EXPECT_EQ(Drawn(d).At(7, 0).Role, TRole::FramePassive);
}

TEST(Dialog, AClickFocusesAndPressesTheControlUnderIt) {
  TDialog d{{0, 0, 40, 10}, L""};
  TInputLine line{{1, 1, 10, 2}, 5};
  TButton b{{22, 1, 32, 3}, L"B"};
  int pressed = 0;
  b.OnPress = [&] { ++pressed; };
  d.Insert(line);
  d.Insert(b);
  d.FocusNext();
  d.HandleClick({25, 1});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(d.Current(), &b);
  d.HandleClick({25, 2});  // the shadow row belongs to the button's bounds
  EXPECT_EQ(pressed, 2);
  d.HandleClick({3, 1});
  EXPECT_EQ(d.Current(), &line);
}

TEST(Label, HotKeyAndClickFocusTheLinkedControlWhichLightsTheLabel) {
  TDialog d{{0, 0, 40, 10}, L""};
  TButton b{{22, 1, 32, 3}, L"B"};
  TInputLine line{{8, 4, 20, 5}, 10};
  TLabel label{{2, 4, 7, 5}, L"~N~ame", &line};
  d.Insert(b);
  d.Insert(line);
  d.Insert(label);
  d.FocusNext();
  EXPECT_EQ(Drawn(d).RowText(4, 2, 5), L" Name");
  EXPECT_EQ(Drawn(d).At(3, 4).Role, TRole::LabelHot);
  EXPECT_EQ(Drawn(d).At(4, 4).Role, TRole::Label);
  d.HandleKey(key::Alt(L'n'));
  EXPECT_EQ(d.Current(), &line);
  EXPECT_EQ(Drawn(d).At(4, 4).Role, TRole::LabelFocused);
  d.Focus(b);
  d.HandleClick({4, 4});
  EXPECT_EQ(d.Current(), &line);
}

TEST(ListBox, LinesAreIndentedAndTheScrollBarShowsOnlyWhenTheyDoNotFit) {
  TDialog d{{0, 0, 40, 12}, L""};
  TListBox list{{2, 2, 12, 5}, TRect{12, 2, 13, 5}};
  d.Insert(list);
  d.FocusNext();
  list.SetLines({L"one", L"two", L"three"});
  TCanvas c = Drawn(d);
  EXPECT_EQ(c.RowText(2, 2, 11), L" one       ");
  EXPECT_EQ(c.At(2, 2).Role, TRole::ListFocused);
  EXPECT_EQ(c.At(2, 3).Role, TRole::List);
  EXPECT_EQ(c.At(12, 2).Ch, L' ') << "three lines fit three rows: no scroll bar";
  list.SetLines({L"one", L"two", L"three", L"four", L"a line longer than the list"});
  c = Drawn(d);
  EXPECT_EQ(c.At(12, 2).Ch, glyph::kUpArrow);
  EXPECT_EQ(c.At(12, 4).Ch, glyph::kDownArrow);
  list.HandleKey(key::kEnd);
  EXPECT_EQ(list.FocusedLine(), 4);
  EXPECT_EQ(list.TopLine(), 2);
  c = Drawn(d);
  EXPECT_EQ(c.RowText(4, 3, 9), L"a line lo") << "cut at the list's width";
  d.SetActive(false);
  EXPECT_EQ(Drawn(d).At(2, 4).Role, TRole::ListSelected);
}

TEST(ListBox, KeysAndClicksMoveTheFocusedLineAndReportIt) {
  TDialog d{{0, 0, 40, 12}, L""};
  TListBox list{{2, 2, 12, 5}, TRect{12, 2, 13, 5}};
  d.Insert(list);
  std::vector<std::wstring> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(std::to_wstring(i));
  list.SetLines(lines, 7);
  EXPECT_EQ(list.TopLine(), 5) << "the focused line is shown";
  int moves = 0;
  list.OnMove = [&] { ++moves; };
  list.HandleKey(key::kUp);
  list.HandleKey(key::kPageUp);
  EXPECT_EQ(list.FocusedLine(), 3);
  list.HandleKey(key::kHome);
  list.HandleKey(key::kUp);  // nowhere further: no report
  EXPECT_EQ(list.FocusedLine(), 0);
  EXPECT_EQ(moves, 3);
  d.HandleClick({5, 3});
  EXPECT_EQ(list.FocusedLine(), 1);
  d.HandleClick({12, 4});  // the scroll bar's down arrow
  EXPECT_EQ(list.FocusedLine(), 2);
  EXPECT_FALSE(list.HandleKey(L'x')) << "letters are left to the hot keys";
  list.SetLines({});
  EXPECT_EQ(list.FocusedLine(), 0);
  list.HandleKey(key::kDown);
  EXPECT_EQ(list.FocusedLine(), 0);
}

TEST(InputLine, EditingKeysLimitAndCursor) {
  TDialog d{{0, 0, 40, 5}, L""};
  TInputLine line{{2, 1, 10, 2}, 5};
  d.Insert(line);
  d.FocusNext();
  line.SetText(L"12");
  for (const TKeyCode k : {TKeyCode{L'3'}, key::kHome, TKeyCode{L'0'}, key::kEnd, TKeyCode{L'4'},
                           TKeyCode{L'5'}, TKeyCode{L'6'}})
    EXPECT_TRUE(line.HandleKey(k));
  EXPECT_EQ(line.Text(), L"01234") << "at most five characters";
  line.HandleKey(key::kLeft);
  line.HandleKey(key::kBackspace);
  line.HandleKey(key::kDelete);
  EXPECT_EQ(line.Text(), L"012");
  line.HandleKey(key::kHome);
  line.HandleKey(key::kInsert);
  line.HandleKey(L'9');
  EXPECT_EQ(line.Text(), L"912") << "Insert switches to overwriting";
  EXPECT_EQ(line.CursorPos(), 1);
  EXPECT_EQ(d.Cursor(), (TPoint{2 + 1 + 1, 1}));
  for (const TKeyCode k : {key::kEnter, key::kTab, key::kEsc, key::Alt(L'o'), key::kF10, key::kUp})
    EXPECT_FALSE(line.HandleKey(k)) << k;
}

TEST(InputLine, TheFocusSelectsTheTextWhichTheFirstKeyReplacesAndACursorKeyKeeps) {
  TDialog d{{0, 0, 40, 5}, L""};
  TInputLine size{{2, 1, 14, 2}, 10};
  TInputLine name{{2, 3, 14, 4}, 10};
  d.Insert(size);
  d.Insert(name);
  size.SetText(L"39 MB");
  name.SetText(L"NONAME");
  EXPECT_FALSE(size.Selected()) << "setting a text selects nothing";
  TInputLine empty{{2, 2, 14, 3}, 10};
  d.Insert(empty);
  d.Focus(empty);
  for (const TKeyCode k : {TKeyCode{L'a'}, TKeyCode{L'b'}}) d.HandleKey(k);
  EXPECT_EQ(empty.Text(), L"ab") << "an empty field takes every key";
  d.Focus(size);
  EXPECT_TRUE(size.Selected());
  EXPECT_EQ(Drawn(d).At(3, 1).Role, TRole::InputSelected);
  EXPECT_EQ(Drawn(d).At(3, 3).Role, TRole::Input);
  for (const TKeyCode k : {TKeyCode{L'2'}, TKeyCode{L'0'}}) d.HandleKey(k);
  EXPECT_EQ(size.Text(), L"20");
  EXPECT_FALSE(size.Selected());
  EXPECT_EQ(Drawn(d).At(3, 1).Role, TRole::Input);

  // Tab selects the next field's text; a cursor key keeps the text and ends the selection.
  d.HandleKey(key::kTab);
  EXPECT_TRUE(name.Selected());
  d.HandleKey(key::kEnd);
  d.HandleKey(L'X');
  EXPECT_EQ(name.Text(), L"NONAMEX");
  d.HandleKey(key::kBackTab);
  d.HandleKey(key::kLeft);
  d.HandleKey(L'5');
  EXPECT_EQ(size.Text(), L"250");

  // Backspace and Delete remove a selected text as a whole.
  for (const TKeyCode k : {key::kBackspace, key::kDelete}) {
    d.HandleKey(key::kTab);
    d.HandleKey(key::kBackTab);
    ASSERT_TRUE(size.Selected());
    d.HandleKey(k);
    EXPECT_EQ(size.Text(), L"") << k;
    size.SetText(L"250");
  }
}

TEST(InputLine, AFieldShowsAsManyCharactersAsItsLimitAllowsAndScrollsLongerText) {
  TDialog d{{0, 0, 40, 5}, L""};
  TInputLine sector{{2, 1, 6, 2}, 3};  // four cells for three characters
  TInputLine name{{2, 3, 8, 4}, 20};
  d.Insert(sector);
  d.Insert(name);
  sector.SetText(L"631");
  name.SetText(L"abcdefghij");
  const TCanvas c = Drawn(d);
  EXPECT_EQ(c.RowText(1, 2, 4), L" 631");
  EXPECT_EQ(c.At(2, 3).Ch, glyph::kLeftArrow);
  EXPECT_EQ(c.RowText(3, 3, 5), L"ghij ") << "the end of the text and the cursor cell";
  name.HandleKey(key::kHome);
  EXPECT_EQ(Drawn(d).RowText(3, 2, 6), L" abcd\u25BA");
}

TEST(RadioButtons, TheChoiceFollowsTheFocusWrapsAroundAndFollowsClicks) {
  TDialog d{{0, 0, 40, 10}, L""};
  TRadioButtons radio{{2, 1, 20, 4}, {L"first", L"second", L"third"}};
  d.Insert(radio);
  d.FocusNext();
  EXPECT_EQ(radio.Value(), -1);
  EXPECT_EQ(Drawn(d).RowText(1, 2, 10), L" ( ) first");
  radio.SetValue(1);
  radio.HandleKey(key::kUp);
  EXPECT_EQ(radio.Value(), 0);
  radio.HandleKey(key::kUp);
  EXPECT_EQ(radio.Value(), 2) << "Up on the first item goes round to the last";
  EXPECT_EQ(Drawn(d).RowText(3, 2, 10), L" (\u2022) third");
  EXPECT_EQ(Drawn(d).At(2, 3).Role, TRole::ClusterFocused);
  d.HandleClick({5, 2});
  EXPECT_EQ(radio.Value(), 1);
  EXPECT_EQ(d.Cursor(), (TPoint{4, 2}));
}

TEST(CheckBoxes, SpaceAndClickToggle) {
  TDialog d{{0, 0, 40, 10}, L""};
  TCheckBoxes box{{2, 1, 22, 2}, {L"Save old table"}};
  d.Insert(box);
  d.FocusNext();
  box.SetChecked(0, true);
  EXPECT_EQ(Drawn(d).RowText(1, 2, 19), L" [X] Save old table");
  box.HandleKey(L' ');
  EXPECT_FALSE(box.Checked(0));
  d.HandleClick({4, 1});
  EXPECT_TRUE(box.Checked(0));
}

}  // namespace
}  // namespace veldor::ui

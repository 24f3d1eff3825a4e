// The screen writer against terminals described as their terminal descriptions describe them:
// its bytes go into libvterm, and what that terminal then shows must be the canvas, cell for
// cell (character, colours, attributes; of a blank what it shows, its background), frame after
// frame. Besides: an unchanged screen sends
// nothing, a change sends only the changed cells, a colour change only the half that changes,
// and frames come from the line set.
#include "ui/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace veldor::ui {
namespace {

// xterm-256color as its terminal description has it.
TTermCaps Xterm() {
  TTermCaps c;
  c.CursorAddress = "\033[%i%p1%d;%p2%dH";
  c.RowAddress = "\033[%i%p1%dd";
  c.ColumnAddress = "\033[%i%p1%dG";
  c.CursorRight = "\033[%p1%dC";
  c.CursorRightOne = "\033[C";
  c.CursorLeft = "\033[%p1%dD";
  c.CursorLeftOne = "\b";
  c.CarriageReturn = "\r";
  c.CursorDown = "\033[%p1%dB";
  c.CursorDownOne = "\n";
  c.CursorUp = "\033[%p1%dA";
  c.CursorUpOne = "\033[A";
  c.Home = "\033[H";
  c.Clear = "\033[H\033[2J";
  c.ClearToEnd = "\033[K";
  c.EraseChars = "\033[%p1%dX";
  c.Repeat = "%p1%c\033[%p2%{1}%-%db";
  c.SetForeground = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.SetBackground = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.OriginalColours = "\033[39;49m";
  c.ExitAttributes = "\033(B\033[m";
  c.Bold = "\033[1m";
  c.Reverse = "\033[7m";
  c.Underline = "\033[4m";
  c.EnterLineSet = "\033(0";
  c.ExitLineSet = "\033(B";
  c.CursorInvisible = "\033[?25l";
  c.CursorVisible = "\033[?12l\033[?25h";
  c.AutoMarginsOff = "\033[?7l";
  c.AutoMarginsOn = "\033[?7h";
  c.Colours = 256;
  c.BackColourErase = c.AutoMargins = c.WrapPending = c.MoveInAttributes = true;
  c.DownKeepsColumn = true;
  c.Utf8 = true;
  c.LineSet = "qxlkmj";
  return c;
}

// The Linux console in UTF-8: eight colours, no repeat, a line set that UTF-8 breaks.
TTermCaps LinuxConsole() {
  TTermCaps c = Xterm();
  c.Repeat.clear();
  c.SetForeground = "\033[3%p1%dm";
  c.SetBackground = "\033[4%p1%dm";
  c.ExitAttributes = "\033[m\017";
  c.EnterLineSet = "\016";
  c.ExitLineSet = "\017";
  c.Colours = 8;
  c.LineSet = std::string(6, '\0');
  return c;
}

// screen without UTF-8: eight colours, no erasing in colour, the line set by SO and SI.
TTermCaps ScreenWithoutUtf8() {
  TTermCaps c = LinuxConsole();
  c.EraseChars.clear();
  c.BackColourErase = false;
  c.Utf8 = false;
  c.LineSet = "qxlkmj";
  return c;
}

// A vt100: no colours, no column or row addressing, no erasing of characters, no repeat.
TTermCaps Vt100() {
  TTermCaps c = ScreenWithoutUtf8();
  c.RowAddress.clear();
  c.ColumnAddress.clear();
  c.SetForeground.clear();
  c.SetBackground.clear();
  c.OriginalColours.clear();
  c.CursorInvisible.clear();
  c.CursorVisible.clear();
  c.Colours = 0;
  return c;
}

// libvterm as the terminal the bytes go to; SO and SI switch to the line set in G1 there, as
// the terminal's start-up sequence designates it.
class TEmulator {
 public:
  TEmulator(int cols, int rows, bool utf8) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    Feed("\033)0");
  }
  ~TEmulator() { vterm_free(vt_); }
  TEmulator(const TEmulator&) = delete;
  TEmulator& operator=(const TEmulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell Cell(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &c);
    return c;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

int Index(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

// The character the terminal should show for a cell the writer sends.
char32_t Expected(const TShownCell& s) {
  if (!s.LineSet) return s.Ch;
  const std::string set = "qxlkmj";
  return static_cast<char32_t>(kLineGlyphs[set.find(static_cast<char>(s.Ch))]);
}

// Every cell of the emulated terminal against the canvas.
::testing::AssertionResult ShowsCanvas(const TEmulator& t, const TScreenWriter& w,
                                       const TCanvas& canvas) {
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const TShownCell want = w.Shown(canvas.At(x, y));
      const VTermScreenCell got = t.Cell(x, y);
      const char32_t ch = got.chars[0] == 0 ? U' ' : got.chars[0];
      const TLook look{static_cast<int16_t>(Index(got.fg, true)),
                       static_cast<int16_t>(Index(got.bg, false)), got.attrs.bold != 0,
                       got.attrs.reverse != 0, got.attrs.underline != 0};
      // A blank shows only its background: its foreground and bold are not compared, the
      // reverse and underline that would make it show more are.
      const bool blank = ShowsOnlyBackground(want);
      const bool differs =
          ch != Expected(want) || (blank ? look.Bg != want.Look.Bg || look.Reverse || look.Underline
                                         : !(look == want.Look));
      if (differs)
        return ::testing::AssertionFailure()
               << "cell " << x << "," << y << ": U+" << std::hex << static_cast<int>(ch) << " "
               << std::dec << look.Fg << "/" << look.Bg << " b" << look.Bold << " r" << look.Reverse
               << " u" << look.Underline << ", wanted U+" << std::hex
               << static_cast<int>(Expected(want)) << " " << std::dec << want.Look.Fg << "/"
               << want.Look.Bg << " b" << want.Look.Bold << " r" << want.Look.Reverse << " u"
               << want.Look.Underline;
    }
  return ::testing::AssertionSuccess();
}

constexpr int kCols = 40, kRows = 14;

// A window filling the screen: title line, frame, a list, text, a button with its shadow.
TCanvas MainWindow() {
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::Dialog);
  c.Text(1, 0, L"Title line", TRole::MenuLine);
  c.Frame({0, 1, kCols, kRows - 1}, TRole::Frame);
  c.Fill({2, 3, 24, 10}, L' ', TRole::List);
  c.Text(3, 3, L"first line", TRole::ListFocused);
  c.Text(3, 4, L"second line", TRole::List);
  c.Text(2, 11, L"Text below", TRole::Label);
  c.MarkedText(28, 3, L" ~O~k    ", TRole::Button, TRole::ButtonHot);
  c.Put(37, 3, glyph::kLowerHalf, TRole::ButtonShadow);
  for (int x = 29; x < 38; ++x) c.Put(x, 4, glyph::kUpperHalf, TRole::ButtonShadow);
  c.Text(1, kRows - 1, L"Alt-X Exit", TRole::MenuLine);
  c.Put(kCols - 1, kRows - 1, L'#', TRole::MenuLineHot);
  return c;
}

// The same with a box over it, its shadow darkening the cells beneath.
TCanvas WithBox() {
  TCanvas c = MainWindow();
  const TRect box{8, 5, 30, 11};
  c.Fill(box, L' ', TRole::Dialog);
  c.Frame(box, TRole::Frame);
  c.Text(11, 5, L" Question ", TRole::Title);
  c.Text(10, 7, L"Sure?", TRole::Label);
  c.Text(10, 9, L"[input]", TRole::Input);
  c.Shade({box.BX, box.AY + 1, box.BX + 2, box.BY + 1});
  c.Shade({box.AX + 2, box.BY, box.BX, box.BY + 1});
  return c;
}

struct TTerminalCase {
  const char* Name;
  TTermCaps (*Caps)();
};

class ScreenWriterOn : public ::testing::TestWithParam<TTerminalCase> {};

TEST_P(ScreenWriterOn, EveryFrameLeavesTheTerminalShowingTheCanvas) {
  const TTermCaps caps = GetParam().Caps();
  TScreenWriter w(caps);
  TEmulator t(kCols, kRows, caps.Utf8);
  const TCanvas frames[] = {MainWindow(), WithBox(), MainWindow(), WithBox()};
  for (size_t i = 0; i < std::size(frames); ++i) {
    const std::string bytes = w.Frame(frames[i], kCols, kRows, std::nullopt);
    t.Feed(bytes);
    EXPECT_TRUE(ShowsCanvas(t, w, frames[i]))
        << "frame " << i << ": " << ::testing::PrintToString(bytes);
  }
  // Forgotten, the screen is drawn afresh over whatever the terminal showed meanwhile.
  t.Feed("\033[H\033[2Jnoise");
  w.Forget();
  t.Feed(w.Frame(frames[1], kCols, kRows, TPoint{10, 9}));
  EXPECT_TRUE(ShowsCanvas(t, w, frames[1]));
}

// Frames that change at random from one to the next: boxes, text, frames, shadows, runs of
// one character (blanks, line glyphs, half blocks, letters), in every look, over each other.
TEST_P(ScreenWriterOn, RandomChangesLeaveTheTerminalShowingEachFrame) {
  const TTermCaps caps = GetParam().Caps();
  TScreenWriter w(caps);
  TEmulator t(kCols, kRows, caps.Utf8);
  std::mt19937 random(20261226);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const wchar_t chars[] = {L' ',
                           L'x',
                           L'q',
                           L'7',
                           L'K',
                           glyph::kHorizontal,
                           glyph::kVertical,
                           glyph::kTopLeft,
                           glyph::kUpperHalf,
                           glyph::kLowerHalf,
                           L'\u00E4'};
  const auto role = [&] { return static_cast<TRole>(pick(static_cast<int>(TRole::Count))); };
  TCanvas c = MainWindow();
  for (int frame = 0; frame < 60; ++frame) {
    for (int change = pick(6); change >= 0; --change) {
      const int x = pick(kCols), y = pick(kRows);
      const TRect r{x, y, std::min(kCols, x + 1 + pick(kCols)), std::min(kRows, y + 1 + pick(6))};
      switch (pick(5)) {
        case 0:
          c.Fill(r, chars[pick(static_cast<int>(std::size(chars)))], role());
          break;
        case 1:
          c.Text(x, y, L"Some text \u00E4 7", role());
          break;
        case 2:
          if (r.BX - r.AX >= 2 && r.BY - r.AY >= 2) c.Frame(r, role());
          break;
        case 3:
          c.Shade(r);
          break;
        default:
          c.Put(x, y, chars[pick(static_cast<int>(std::size(chars)))], role());
      }
    }
    const std::string bytes = w.Frame(c, kCols, kRows, TPoint{pick(kCols), pick(kRows)});
    t.Feed(bytes);
    ASSERT_TRUE(ShowsCanvas(t, w, c))
        << "frame " << frame << ": " << ::testing::PrintToString(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenWriterOn,
                         ::testing::Values(TTerminalCase{"xterm", Xterm},
                                           TTerminalCase{"linux", LinuxConsole},
                                           TTerminalCase{"screen", ScreenWithoutUtf8},
                                           TTerminalCase{"vt100", Vt100}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(ScreenWriter, AnUnchangedScreenSendsNothing) {
  TScreenWriter w(Xterm());
  const TCanvas c = WithBox();
  EXPECT_FALSE(w.Frame(c, kCols, kRows, TPoint{10, 9}).empty());
  EXPECT_EQ(w.Frame(c, kCols, kRows, TPoint{10, 9}), "");
}

TEST(ScreenWriter, OneChangedCellIsAMoveAndItsCharacter) {
  TScreenWriter w(Xterm());
  TCanvas c = MainWindow();
  w.Frame(c, kCols, kRows, std::nullopt);
  c.Put(5, 11, L'X', TRole::Label);
  // Only the cell: the pen is still the text's from the frame before (the label's colours).
  const std::string bytes = w.Frame(c, kCols, kRows, std::nullopt);
  EXPECT_NE(bytes.find('X'), std::string::npos);
  EXPECT_LE(bytes.size(), std::string("\033[12;6H\033[30;47mX").size()) << bytes;
}

TEST(ScreenWriter, AColourChangeSendsOnlyTheHalfThatChanges) {
  TScreenWriter w(Xterm());
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::Dialog);  // black on grey
  c.Text(2, 2, L"text", TRole::Label);
  w.Frame(c, kCols, kRows, std::nullopt);
  c.Text(2, 2, L"text", TRole::List);  // black on cyan
  const std::string bytes = w.Frame(c, kCols, kRows, std::nullopt);
  EXPECT_NE(bytes.find("\033[46m"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("\033[30"), std::string::npos) << bytes;
}

TEST(ScreenWriter, FramesComeFromTheLineSetAndRunsAreRepeated) {
  TScreenWriter w(Xterm());
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::Dialog);
  c.Frame({0, 0, kCols, kRows}, TRole::Frame);
  const std::string bytes = w.Frame(c, kCols, kRows, std::nullopt);
  EXPECT_NE(bytes.find("\033(0lq\033["), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("\xE2\x94"), std::string::npos) << "a frame glyph as UTF-8: " << bytes;
}

// Terminals differ on a repeat after a character of several UTF-8 bytes (tmux ignores it), so
// such runs, a shadow's half blocks for one, go out written in full.
TEST(ScreenWriter, OnlyCharactersOfOneByteAreRepeated) {
  TScreenWriter w(Xterm());
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::Dialog);
  for (int x = 2; x < 14; ++x) c.Put(x, 3, glyph::kUpperHalf, TRole::ButtonShadow);
  c.Text(2, 5, L"\u00E4\u00E4\u00E4\u00E4\u00E4\u00E4\u00E4\u00E4", TRole::Label);
  c.Text(2, 7, L"------------", TRole::Label);
  const std::string bytes = w.Frame(c, kCols, kRows, std::nullopt);
  std::string halves, umlauts;
  for (int i = 0; i < 12; ++i) halves += "\xE2\x96\x80";
  for (int i = 0; i < 8; ++i) umlauts += "\xC3\xA4";
  EXPECT_NE(bytes.find(halves), std::string::npos) << ::testing::PrintToString(bytes);
  EXPECT_NE(bytes.find(umlauts), std::string::npos) << ::testing::PrintToString(bytes);
  EXPECT_NE(bytes.find("-\033[11b"), std::string::npos) << ::testing::PrintToString(bytes);
}

TEST(ScreenWriter, WithoutUtf8OrLineSetFramesAndBlocksHavePlainStandIns) {
  TTermCaps caps = Vt100();
  caps.LineSet = std::string(6, '\0');
  TScreenWriter w(caps);
  EXPECT_EQ(w.Shown({glyph::kHorizontal, TRole::Frame}).Ch, U'-');
  EXPECT_EQ(w.Shown({glyph::kTopLeft, TRole::Frame}).Ch, U'+');
  EXPECT_EQ(w.Shown({glyph::kUpperHalf, TRole::ButtonShadow}).Ch, U' ');
  EXPECT_EQ(w.Shown({L'\u00E4', TRole::Label}).Ch, U'?');
  EXPECT_EQ(w.Shown({L'\t', TRole::Label}).Ch, U' ');
}

TEST(ScreenWriter, EightColoursShowBrightForegroundsAsBold) {
  TScreenWriter w(LinuxConsole());
  const TLook focused = w.LookOf(TRole::ButtonFocused);  // white on blue
  EXPECT_EQ(focused.Fg, 7);
  EXPECT_EQ(focused.Bg, 4);
  EXPECT_TRUE(focused.Bold);
  const TScreenWriter monochrome(Vt100());
  const TLook mono = monochrome.LookOf(TRole::Button);
  EXPECT_TRUE(mono.Reverse);
  EXPECT_EQ(mono.Fg, -1);
}

TEST(ScreenWriter, TheBottomRightCellOfATerminalThatWrapsAtOnceIsWrittenWithoutWrapping) {
  TTermCaps caps = Xterm();
  caps.WrapPending = false;
  TScreenWriter w(caps);
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::Dialog);
  w.Frame(c, kCols, kRows, std::nullopt);
  c.Put(kCols - 1, kRows - 1, L'Z', TRole::Dialog);
  const std::string bytes = w.Frame(c, kCols, kRows, std::nullopt);
  EXPECT_NE(bytes.find("\033[?7lZ\033[?7h"), std::string::npos) << bytes;
  caps.AutoMarginsOff.clear();
  TScreenWriter without(caps);
  EXPECT_EQ(without.Frame(c, kCols, kRows, std::nullopt).find('Z'), std::string::npos);
}

// The frames after a first, each fed to the terminal, which must show every one of them.
std::string FeedFrames(TScreenWriter& w, TEmulator& t, const std::vector<TCanvas>& frames) {
  std::string last;
  for (const TCanvas& c : frames) {
    last = w.Frame(c, kCols, kRows, std::nullopt);
    t.Feed(last);
    EXPECT_TRUE(ShowsCanvas(t, w, c)) << ::testing::PrintToString(last);
  }
  return last;
}

TEST(ScreenWriter, MovesLeftUpAndDownByCountWhereThatIsShorter) {
  TScreenWriter w(Xterm());
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::Dialog);
  w.Frame(c, kCols, kRows, TPoint{30, 7});
  // Only the cursor moves: back 8 columns, 5 rows down and 2 up, where a column or row
  // address, line feeds or single steps up would take more.
  const struct {
    TPoint To;
    const char* Bytes;
  } moves[] = {{{22, 7}, "\033[8D"}, {{22, 12}, "\033[5B"}, {{22, 10}, "\033[2A"}};
  for (const auto& m : moves)
    EXPECT_EQ(w.Frame(c, kCols, kRows, m.To), m.Bytes) << m.To.X << "," << m.To.Y;
}

// The number of ESC [ ... m sequences in the bytes.
size_t SelectGraphics(const std::string& bytes) {
  size_t changes = 0;
  for (size_t at = bytes.find("\033["); at != std::string::npos; at = bytes.find("\033[", at + 1)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') ++changes;
  }
  return changes;
}

// An xterm replaying the writer's frames, first a screen of dots.
class XtermReplay : public ::testing::Test {
 protected:
  XtermReplay() { c.Fill({0, 0, kCols, kRows}, L'.', TRole::Dialog); }
  TScreenWriter w{Xterm()};
  TEmulator t{kCols, kRows, true};
  TCanvas c{kCols, kRows};
};

TEST_F(XtermReplay, BlankRunsEndingARowAreErasedWhereTheCursorThenMovesDownLess) {
  TCanvas blanks = c;
  blanks.Fill({20, 2, 24, 10}, L' ', TRole::Dialog);
  const std::string bytes = FeedFrames(w, t, {c, blanks});
  // Four spaces and four steps back cost more than erasing four: the column goes down by
  // erasing and a line feed a row.
  EXPECT_NE(bytes.find("\033[4X\n\033[4X"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("    "), std::string::npos) << bytes;
}

TEST_F(XtermReplay, AfterTheLastColumnPrintingOverUnchangedCellsMovesOn) {
  TCanvas changed = c;
  changed.Put(kCols - 1, 5, L'A', TRole::Dialog);
  changed.Put(2, 6, L'B', TRole::Dialog);
  // Due to wrap after the last column, the next character goes to the start of the next
  // row, and the two unchanged dots printed again take the cursor on: shorter than a move.
  const std::string bytes = FeedFrames(w, t, {c, changed});
  EXPECT_NE(bytes.find("A..B"), std::string::npos) << ::testing::PrintToString(bytes);
}

TEST_F(XtermReplay, EachLookIsSetOnceForCellsOfTwoLooksInEveryRow) {
  TCanvas boxes = c;
  for (int y = 2; y < 12; ++y) {
    boxes.Put(5, y, L' ', TRole::List);
    boxes.Put(30, y, L' ', TRole::List);
    boxes.Text(8, y, L"label", TRole::Label);
  }
  const std::string bytes = FeedFrames(w, t, {c, boxes});
  EXPECT_LE(SelectGraphics(bytes), 2u) << ::testing::PrintToString(bytes);
}

TEST_F(XtermReplay, BlanksOfAnotherForegroundGoInThePenOfTheirNeighbours) {
  // Rows of blanks, first in the title's blue then in the dialog's black, both on grey, and
  // a blue letter after them: each row one run of blanks in the pen as it is, and one change
  // for the first letter (in its own look each blank run would take two more).
  TCanvas rows = c;
  for (int y = 2; y < 8; ++y) {
    rows.Fill({2, y, 10, y + 1}, L' ', TRole::Title);
    rows.Fill({10, y, 18, y + 1}, L' ', TRole::Dialog);
    rows.Put(18, y, L'X', TRole::Title);
  }
  const std::string bytes = FeedFrames(w, t, {c, rows});
  EXPECT_EQ(SelectGraphics(bytes), 1u) << ::testing::PrintToString(bytes);
  EXPECT_EQ(bytes.find("\033[30m"), std::string::npos) << ::testing::PrintToString(bytes);
  // Blanks that change only their foreground look the same: nothing goes out for them.
  TCanvas blue = rows;
  blue.Fill({2, 2, 10, 8}, L' ', TRole::Title);
  EXPECT_EQ(FeedFrames(w, t, {blue}), "");
  // Another background is drawn.
  TCanvas cyan = blue;
  cyan.Fill({2, 2, 10, 3}, L' ', TRole::List);
  EXPECT_NE(FeedFrames(w, t, {cyan}).find("46m"), std::string::npos);
}

TEST_F(XtermReplay, SpacesDigitsAndCapitalsPrintInTheLineSetWithoutLeavingIt) {
  TCanvas framed = c;
  for (int y = 2; y < 10; ++y) {
    framed.Put(5, y, glyph::kVertical, TRole::Dialog);
    framed.Put(6, y, y % 2 == 0 ? L' ' : L'7', TRole::Dialog);
    framed.Put(9, y, L'K', TRole::Dialog);
  }
  const std::string bytes = FeedFrames(w, t, {c, framed});
  EXPECT_NE(bytes.find("\033(0"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("\033(B"), std::string::npos) << bytes;
  // A small letter is a line glyph in the line set: after one, it is left for the letter.
  TCanvas letters = framed;
  for (int y = 2; y < 10; ++y) letters.Put(6, y, L'q', TRole::Dialog);
  EXPECT_NE(FeedFrames(w, t, {letters}).find("\033(B"), std::string::npos);
}

TEST(ScreenWriter, PlainTurnsTheLineSetAttributesAndColoursOff) {
  TTermCaps caps = ScreenWithoutUtf8();
  TScreenWriter w(caps);
  TCanvas c(kCols, kRows);
  c.Fill({0, 0, kCols, kRows}, L' ', TRole::ButtonFocused);
  c.Put(0, 0, glyph::kVertical, TRole::ButtonFocused);
  w.Frame(c, kCols, kRows, std::nullopt);
  const std::string plain = w.Plain();
  EXPECT_NE(plain.find("\033[m\017"), std::string::npos);
  EXPECT_NE(plain.find("\033[39;49m"), std::string::npos);
  // Afterwards nothing is taken for known: the next frame clears and draws all.
  EXPECT_NE(w.Frame(c, kCols, kRows, std::nullopt).find("\033[H\033[2J"), std::string::npos);
}

}  // namespace
}  // namespace veldor::ui

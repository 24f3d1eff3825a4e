// F1 in every dialog shows what it does, its keys and its input forms; Esc (or OK) goes back
// to the dialog as it was. The status line names F1 and the keys of the focused control.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/test_dir.h"

namespace veldor::e2e {
namespace {

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);

std::string StatusLine(const TTerminal& t) {
  return t.Row(t.Rows() - 1);
}

TEST(TerminalHelp, TheMainWindowSaysWhyButtonsAreGreyAndThatInstallComesFirst) {
  TVeldorSession s{PlainDisk({kDos})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  EXPECT_NE(StatusLine(t).find("F1 Help"), std::string::npos) << t.Dump();
  // The window has no title of its own: its help box is "Help" (framed, unlike the status item).
  EXPECT_TRUE(ShowsHelp(t, "\xE2\x94\x80 Help \xE2\x94\x80",
                        "Install comes first: Add, Edit, Remove, Reload, Save and"));
  EXPECT_TRUE(ShowsHelp(t, "\xE2\x94\x80 Help \xE2\x94\x80",
                        "Dummy work on the boot manager's menu, so they are grey"));
  // The help box can also be opened by a click on its status item.
  t.Click(t.Rows() - 1, 14);
  ASSERT_TRUE(DismissMessage(t, "Install comes first"));
  ASSERT_TRUE(s.Quit());
}

TEST(TerminalHelp, EveryDialogAndBoxHasItsOwnHelp) {
  TTestDir work;
  TTerminalOptions options;
  options.WorkingDirectory = work.Path();
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {}), options};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  struct TCase {
    const char* Name;
    std::function<void(TTerminal&)> Open;
    const char* Shown;  // a text of the dialog, to wait for
    const char* Title;
    const char* Line;
    int PageDowns = 0;  // to the page that holds the line
  };
  const TCase cases[] = {
      {"add", [](TTerminal& k) { k.PressAlt('a'); }, "Add partition...", "Help: Add partition...",
       "Sizes: a number and KB or MB, as 20 MB, 20MB or 512 kb."},
      {"size",
       [](TTerminal& k) {
         k.Press(TKey::Down);
         k.PressAlt('a');
       },
       "Enter partition size", "Help: Add Partition...", "with or without a blank: 20 MB"},
      {"message",
       [](TTerminal& k) {
         k.Type("x");
         k.Press(TKey::Enter);
       },
       "Illegal character", "Help: Error", "Answer with a button"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Open(t);
    ASSERT_TRUE(t.WaitForText(c.Shown)) << t.Dump();
    t.Settle();
    EXPECT_TRUE(ShowsHelp(t, c.Title, c.Line));
  }
  // Back to the main window: the message, the size box and the dialog closed.
  for (int i = 0; i < 3; ++i) {
    t.Press(TKey::Esc);
    t.Settle();
  }
  ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();

  const TCase dialogs[] = {
      {"dummy", [](TTerminal& k) { k.PressAlt('d'); }, "Dummy partitions...",
       "Help: Dummy partitions...", "Tag free areas"},
      {"edit", [](TTerminal& k) { k.PressAlt('e'); }, "Edit Partitition", "Help: Edit Partitition",
       "hexadecimal: 83, 83h or 0x83; Esc there", 1},
      {"install", [](TTerminal& k) { k.PressAlt('i'); }, "Original boottable",
       "Help: Install Ornika-Bootmanager", "Move > (Alt->) moves"},
      {"options", [](TTerminal& k) { k.PressAlt('o'); }, "Default Bootpartition", "Help: Options",
       "Autoboot after: seconds (1 to 99)"},
      {"about", [](TTerminal& k) { k.Press(TKey::F10); }, "Release", "Help: About...",
       "Enter or Esc closes it."},
  };
  for (const TCase& c : dialogs) {
    SCOPED_TRACE(c.Name);
    c.Open(t);
    ASSERT_TRUE(t.WaitForText(c.Shown)) << t.Dump();
    t.Settle();
    // The status line names the keys of the focused control beside F1.
    EXPECT_NE(StatusLine(t).find("F1 Help  "), std::string::npos) << t.Dump();
    EXPECT_TRUE(ShowsHelp(t, c.Title, c.Line, c.PageDowns));
    t.Press(TKey::Esc);
    ASSERT_TRUE(t.WaitForTextGone(c.Shown)) << t.Dump();
    t.Settle();
  }
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalHelp, ALongHelpScrollsAndItsFrameSaysThatMoreFollows) {
  TVeldorSession s{PlainDisk({kDos})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  const std::string window = t.ScreenText();
  t.Press(TKey::F1);
  ASSERT_TRUE(t.WaitForText("Install comes first")) << t.Dump();
  t.Settle();
  // The main window's help is two pages: the keys stand on the second.
  EXPECT_NE(t.ScreenText().find("more: PgDn"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.ScreenText().find("F10 About, Alt-X Exit."), std::string::npos) << t.Dump();
  t.Press(TKey::PageDown);
  ASSERT_TRUE(t.WaitForText("F10 About, Alt-X Exit.")) << t.Dump();
  t.Settle();
  EXPECT_NE(t.ScreenText().find("back: PgUp"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.ScreenText().find("Install comes first"), std::string::npos) << t.Dump();
  // Up a row brings the row above back, PgUp the first page.
  t.Press(TKey::Up);
  ASSERT_TRUE(t.WaitForText("more: PgUp/PgDn")) << t.Dump();
  t.Press(TKey::PageUp);
  ASSERT_TRUE(t.WaitForText("Install comes first")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("more: PgDn")) << t.Dump();
  // Enter presses OK: the window is as it was.
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("Install comes first")) << t.Dump();
  t.Settle();
  EXPECT_EQ(t.ScreenText(), window) << t.Dump();
  ASSERT_TRUE(s.Quit());
}

TEST(TerminalHelp, TheQuestionForATypeCodeHasItsOwnHelp) {
  // A type the items do not list: Ok asks for its code.
  TVeldorSession s{InstalledDisk({{CylinderEntry(0x1F, 0, 19), "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.PressAlt('e');
  ASSERT_TRUE(t.WaitForText("1F - other")) << t.Dump();
  t.Settle();
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForText("Enter partition id")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(ShowsHelp(t, "Help: Edit Partition...", "83, 83h or 0x83 (Linux)"));
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Enter partition id")) << t.Dump();
  t.Settle();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  EXPECT_TRUE(s.Quit());
}

TEST(TerminalHelp, TheHintFollowsTheFocusedControlAndFitsAnEightyColumnLine) {
  // At 80 columns beside a disk's name as short as the demo's, with its size and geometry.
  testing::TTestDir dir;
  WriteImage(dir.File("disk.img"), InstalledDisk({{kDos, "DOS"}}, {}));
  const std::unique_ptr<TTerminal> session = StartVeldorIn(dir.Path(), "disk.img", "Alt-X Exit");
  TTerminal& t = *session;
  ASSERT_TRUE(t.WaitForText("Boottable")) << t.Dump();
  t.Settle();
  ASSERT_NE(StatusLine(t).find("CHS 80,16,63"), std::string::npos) << t.Dump();
  EXPECT_NE(StatusLine(t).find("Space press, Tab next"), std::string::npos) << t.Dump();
  ASSERT_TRUE(OpenEditDialog(t));
  EXPECT_NE(StatusLine(t).find("type over, Home edit"), std::string::npos) << t.Dump();
  for (int i = 0; i < 7; ++i) t.Press(TKey::Tab);
  t.Settle();
  EXPECT_NE(StatusLine(t).find("Up/Down, Tab next"), std::string::npos) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(OpenOptionsDialog(t));
  for (int i = 0; i < 8 && StatusLine(t).find("Space ticks") == std::string::npos; ++i) {
    t.Press(TKey::Tab);
    t.Settle();
  }
  EXPECT_NE(StatusLine(t).find("Space ticks, Tab next"), std::string::npos) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();
  t.PressAlt('x');
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
}

}  // namespace
}  // namespace veldor::e2e

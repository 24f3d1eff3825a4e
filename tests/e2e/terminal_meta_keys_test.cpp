// Alt keys from a terminal whose Alt sets the eighth bit (meta), as a stock xterm sends them:
// Alt+c arrives as the character c + 80h, with no Esc in front. The hot keys, Alt-X included,
// work with it as with an Esc prefix, also while an input line has the focus. Without UTF-8 the
// byte c + 80h comes alone; in the C locale it is no character, so it is Alt+c wherever it comes.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/run_program.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

// Alt+c as a meta terminal sends it in a UTF-8 locale: the character c + 80h, encoded.
std::string MetaAlt(char c) {
  const unsigned v = 0x80U + static_cast<unsigned char>(c);
  return {static_cast<char>(0xC0 | (v >> 6)), static_cast<char>(0x80 | (v & 0x3F))};
}

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);

// Without UTF-8 (LANG=C, a Latin-1 locale) the meta terminal sends Alt+c as one byte: c + 80h.
std::string EightBitAlt(char c) {
  return std::string(1, static_cast<char>(0x80U + static_cast<unsigned char>(c)));
}

TEST(TerminalMetaKeys, EighthBitAltOpensAndClosesDialogsAndEndsTheProgram) {
  struct TCase {
    const char* Locale;
    std::string (*Alt)(char);
  };
  for (const TCase& c : {TCase{"C.UTF-8", MetaAlt}, TCase{"C", EightBitAlt}}) {
    SCOPED_TRACE(c.Locale);
    TTerminalOptions options;
    options.Locale = c.Locale;
    TVeldorSession s{PlainDisk({kDos}), options};
    ASSERT_TRUE(s.WaitForWindow());
    TTerminal& t = s.T();
    t.SendBytes(c.Alt('i'));
    ASSERT_TRUE(t.WaitForText("Install Ornika-Bootmanager")) << t.Dump();
    t.Settle();
    t.SendBytes(c.Alt('c'));
    ASSERT_TRUE(t.WaitForTextGone("Install Ornika-Bootmanager")) << t.Dump();
    t.Settle();
    t.SendBytes(c.Alt('x'));
    EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  }
}

TEST(TerminalMetaKeys, AHotKeyWinsOverTheCharacterInAnInputLine) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.SendBytes(MetaAlt('e'));
  ASSERT_TRUE(t.WaitForText("Edit Partitition")) << t.Dump();
  t.Settle();
  t.Type("NEW");
  // The name field has the focus: Alt-O presses Ok instead of typing its character.
  t.SendBytes(MetaAlt('o'));
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("BIGDOS AS NEW")) << t.Dump();
  // A character that is no hot key there is typed as it is.
  t.SendBytes(MetaAlt('e'));
  ASSERT_TRUE(t.WaitForText("Edit Partitition")) << t.Dump();
  t.Settle();
  t.Type("A");
  t.SendBytes("\xC3\xA9");  // é: Alt-I, which the dialog does not have
  ASSERT_TRUE(t.WaitForText("Name  A\xC3\xA9")) << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(s.QuitDroppingChanges());
}

TEST(TerminalMetaKeys, WithoutUtf8AnEighthBitByteIsAltAlsoInAnInputLine) {
  TTerminalOptions options;
  options.Locale = "C";
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {}), options};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.SendBytes(EightBitAlt('e'));
  ASSERT_TRUE(t.WaitForText("Edit Partitition")) << t.Dump();
  t.Settle();
  t.Type("NEW");
  // Alt-I: no hot key of this dialog and no character of the locale, so nothing is typed.
  t.SendBytes(EightBitAlt('i'));
  t.Settle();
  EXPECT_TRUE(t.Contains("Name  NEW ")) << t.Dump();
  t.SendBytes(EightBitAlt('o'));
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(t.WaitForText("BIGDOS AS NEW")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(s.QuitDroppingChanges());
}

TEST(TerminalMetaKeys, InALatin1LocaleAHotKeyWinsAndAnyOtherByteIsItsCharacter) {
  // The system may have no Latin-1 locale installed: the test makes its own.
  TTestDir locales;
  const TCapturedRun made = RunCaptured(
      {"localedef", "-i", "en_US", "-f", "ISO-8859-1", locales.File("en_US.ISO-8859-1")});
  if (made.ExitCode != 0) GTEST_SKIP() << "no Latin-1 locale can be made here: " << made.Err;
  TTerminalOptions options;
  options.Locale = "en_US.ISO-8859-1";
  options.LocalePath = locales.Path();
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {}), options};
  ASSERT_TRUE(s.WaitForWindow());
  ASSERT_EQ(GetEntryName(ReadManager(s.Image()), 1), "DOS");
  TTerminal& t = s.T();
  t.SendBytes("\xE5");  // å, Alt-E: the Edit button
  ASSERT_TRUE(t.WaitForText("Edit Partitition")) << t.Dump();
  t.Settle();
  t.Type("A");
  t.SendBytes("\xE9");  // é, Alt-I: no hot key of the dialog, so the name takes the é
  t.SendBytes("\xEF");  // ï, Alt-O: Ok
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  // Without UTF-8 the screen shows a stand-in for the é.
  ASSERT_TRUE(t.WaitForText("BIGDOS AS A?")) << t.Dump();
  t.Settle();
  ASSERT_TRUE(s.Save([&] { return GetEntryName(ReadManager(s.Image()), 1) != "DOS"; }));
  EXPECT_EQ(GetEntryName(ReadManager(s.Image()), 1), "A\x82") << "é in the names' code page 437";
  ASSERT_TRUE(s.Quit());
}

}  // namespace
}  // namespace veldor::e2e

/*
 * Checks the behaviour of the options dialog without a screen: a dialog object is built over a
 * disk state and scripted prompts, its public fields are set as a user would set them, and
 * HandleCommand is given a command. The optional it returns tells whether the dialog closes; an
 * empty one means that it stays open. The three option bytes in the manager image are the shared
 * state. They have to be set before the dialog object is built, because its fields are filled from
 * them then, and they are read back after a Save.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include "tests/app/edit_partition_fixture.h"
#include "tests/support/change_images.h"

namespace veldor {
namespace {

using testing::EntryOf;
using testing::kSmallGeometry;
using testing::TInstalledDisk;
using testing::TScriptedPrompts;
using testing::TUnscripted;

constexpr const char* kUnused = "You have selected an unused partition as default";
constexpr const char* kAutobootError = "Error in Autoboot field";
constexpr const char* kAutobootRange = "Autoboot time out of range (1..99)";

// Positions of the option bytes in the manager image. The tests set and read them there directly,
// so the stored form is checked and not what the dialog reports.
constexpr size_t kAutobootAt = 0x283, kDefaultAt = 0x284, kThrubootAt = 0x285;

uint8_t AutobootByte(TInstalledDisk& d) {
  return d.State.Tables.Manager().Bytes[kAutobootAt];
}
uint8_t DefaultByte(TInstalledDisk& d) {
  return d.State.Tables.Manager().Bytes[kDefaultAt];
}
uint8_t ThrubootByte(TInstalledDisk& d) {
  return d.State.Tables.Manager().Bytes[kThrubootAt];
}
// An option byte as the disk holds it when the dialog opens.
void SetByte(TInstalledDisk& d, size_t at, uint8_t value) {
  testing::ChangeImages(d.State.Tables,
                        [&](TMasterBoot&, TManagerImage& mi) { mi.Bytes[at] = value; });
}

class OptionsTest : public ::testing::Test {
 protected:
  // n entries named by their number.
  void AddEntries(int n) {
    // Entry i covers 1008 * i + 63 to 1008 * i + 1007, so the second runs from 1071 to 2015 and no
    // two ranges overlap.
    for (int i = 0; i < n; ++i)
      disk.AddPrimary(EntryOf(kSmallGeometry, 63 + 1008 * i, 1007 + 1008 * i, 0x06),
                      "SYSTEM " + std::to_string(i + 1));
  }

  TInstalledDisk disk;
  TScriptedPrompts prompts{TUnscripted::Agree};
};

TEST_F(OptionsTest, OpensWithTheThreeOptionBytes) {
  struct TCase {
    uint8_t Autoboot, Default, Thruboot;
    const char* Text;
    bool Checked;
  };
  // The time is read as high nibble times ten plus low nibble and shown without a leading zero:
  // 0x05 gives "5". The default is taken over as it stands, even 12 and 0xFF. For the check box
  // bit 0 decides: 0x02 leaves it clear and 0x03 sets it.
  for (const TCase& c : {TCase{0x60, 0, 0, "60", false}, TCase{0x05, 2, 1, "5", true},
                         TCase{0x7F, 11, 0, "85", false},  // not BCD: 7*10 + 15
                         TCase{0x99, 12, 0x02, "99", false}, TCase{0x00, 0xFF, 0x03, "0", true}}) {
    SetByte(disk, kAutobootAt, c.Autoboot);
    SetByte(disk, kDefaultAt, c.Default);
    SetByte(disk, kThrubootAt, c.Thruboot);
    TOptionsBehaviour options(disk.State, prompts);
    EXPECT_EQ(options.AutobootText, c.Text);
    EXPECT_EQ(options.DefaultEntry, c.Default);
    EXPECT_EQ(options.Thruboot, c.Checked) << int{c.Thruboot};
  }
}

TEST_F(OptionsTest, NamesTheItemsAfterTheUpperList) {
  AddEntries(3);
  testing::ChangeImages(disk.State.Tables, [](TMasterBoot&, TManagerImage& mi) {
    SetEntryName(mi, 2,
                 "\x8E"
                 "rger");  // code page 437 A-umlaut
  });
  // The name was changed in the images, so the model is taken from them again before the dialog is
  // built.
  disk.State.Tables.TakeModel(disk.State.Installed);
  TOptionsBehaviour options(disk.State, prompts);
  EXPECT_EQ(options.EntryItemText(0), "SYSTEM 1");
  // The stored byte 0x8E comes out as the two UTF-8 bytes C3 84, so item texts are converted and
  // not just copied.
  EXPECT_EQ(options.EntryItemText(1), "\xC3\x84rger");
  EXPECT_EQ(options.EntryItemText(2), "SYSTEM 3");
  for (int j = 3; j < kDefaultEntryItems; ++j) EXPECT_EQ(options.EntryItemText(j), "unused") << j;

  TInstalledDisk empty;
  TOptionsBehaviour none(empty.State, prompts);
  for (int j = 0; j < kDefaultEntryItems; ++j) EXPECT_EQ(none.EntryItemText(j), "unused") << j;
}

TEST_F(OptionsTest, OkStoresTheAutobootTimeAsPackedBcd) {
  // Save looks at the default entry before the time, so on a disk without entries it would refuse
  // before the text counts.
  AddEntries(3);
  struct TCase {
    const char* Text;
    uint8_t Byte;
  };
  // The text is read as a number and stored with one decimal digit per nibble. A leading blank or
  // plus sign is accepted, and $ marks hexadecimal: "$1E" is 30 and is stored as 0x30.
  for (const TCase& c : {TCase{"5", 0x05}, TCase{"99", 0x99}, TCase{"10", 0x10}, TCase{"1", 0x01},
                         TCase{" 42", 0x42}, TCase{"+7", 0x07}, TCase{"$1E", 0x30}}) {
    // 0x60 is none of the expected bytes, so a Save that stored nothing would show in each round.
    SetByte(disk, kAutobootAt, 0x60);
    TOptionsBehaviour options(disk.State, prompts);
    options.AutobootText = c.Text;
    EXPECT_EQ(options.HandleCommand(TAction::Save), std::optional<TAnswer>{TAnswer::Ok}) << c.Text;
    EXPECT_EQ(AutobootByte(disk), c.Byte) << c.Text;
  }
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(OptionsTest, OkStoresTheDefaultEntryAndThruboot) {
  AddEntries(3);
  SetByte(disk, kDefaultAt, 0);
  SetByte(disk, kThrubootAt, 0);
  TOptionsBehaviour options(disk.State, prompts);
  // Items count from zero, so 2 is the third of the three entries and the highest number Save
  // accepts here.
  options.DefaultEntry = 2;
  options.Thruboot = true;
  ASSERT_EQ(options.HandleCommand(TAction::Save), std::optional<TAnswer>{TAnswer::Ok});
  EXPECT_EQ(DefaultByte(disk), 2);
  EXPECT_EQ(ThrubootByte(disk), 1);

  // The whole byte is replaced: starting from 0x03, clearing the box must not leave bit 1 behind.
  SetByte(disk, kThrubootAt, 0x03);
  TOptionsBehaviour again(disk.State, prompts);
  again.Thruboot = false;
  ASSERT_EQ(again.HandleCommand(TAction::Save), std::optional<TAnswer>{TAnswer::Ok});
  EXPECT_EQ(ThrubootByte(disk), 0);
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(OptionsTest, RefusalsLeaveTheDialogOpenAndStoreNothing) {
  struct TCase {
    const char* What;
    int Entries;
    int Default;
    const char* Text;
    const char* Message;
  };
  // "-5" can be read as a number and so is a range error, while a blank behind the number makes
  // the text unreadable, unlike one in front of it. A default equal to the number of entries is
  // already one past the last used item.
  const TCase cases[] = {
      {"zero", 3, 1, "0", kAutobootRange},
      {"100", 3, 1, "100", kAutobootRange},
      {"negative", 3, 1, "-5", kAutobootRange},
      {"empty", 3, 1, "", kAutobootError},
      {"trailing blank", 3, 1, "5 ", kAutobootError},
      {"letters", 3, 1, "5s", kAutobootError},
      {"the fourth of three", 3, 3, "5", kUnused},
      {"the last item", 3, 11, "5", kUnused},
      {"no entries", 0, 0, "5", kUnused},
      {"a stored default of 12 marks no item", 12, 12, "5", kUnused},
      {"the default is checked first", 3, 3, "", kUnused},
  };
  for (const TCase& c : cases) {
    // Each case gets its own disk and prompts, since the number of entries differs and exactly one
    // message is expected.
    TInstalledDisk d;
    for (int i = 0; i < c.Entries; ++i)
      d.AddPrimary(EntryOf(kSmallGeometry, 63 + 1008 * i, 1007 + 1008 * i, 0x06), "S");
    SetByte(d, kAutobootAt, 0x60);
    SetByte(d, kDefaultAt, 0);
    // The check box will be set against this stored 0, so a Save that stored some options before
    // refusing would show in the comparison of the whole image.
    SetByte(d, kThrubootAt, 0);
    const TManagerImage before = d.State.Tables.Manager();
    TScriptedPrompts p{TUnscripted::Agree};
    TOptionsBehaviour options(d.State, p);
    options.DefaultEntry = c.Default;
    options.Thruboot = true;
    options.AutobootText = c.Text;
    EXPECT_EQ(options.HandleCommand(TAction::Save), std::nullopt) << c.What;
    ASSERT_EQ(p.Messages.size(), 1u) << c.What;
    EXPECT_EQ(p.Messages[0].Text, c.Message) << c.What;
    EXPECT_EQ(p.Messages[0].Kind, TMessageKind::Information) << c.What;
    EXPECT_EQ(p.Messages[0].Buttons, TButtons::Ok) << c.What;
    EXPECT_EQ(d.State.Tables.Manager(), before) << c.What;
    EXPECT_EQ(options.AutobootText, c.Text) << c.What;  // the input as it was
    // Closing the dialog after the refusal (Cancel, or Alt-X here) leaves every option byte as
    // it was.
    EXPECT_EQ(options.HandleCommand(TAction::Quit), std::optional<TAnswer>{TAnswer::Ok}) << c.What;
    EXPECT_EQ(d.State.Tables.Manager(), before) << c.What;
  }
}

TEST_F(OptionsTest, RefusedUntilAnotherItemIsChosen) {
  AddEntries(12);
  // With twelve entries items 0 to 11 are in use, so 12 is the first number past them.
  SetByte(disk, kDefaultAt, 12);
  TOptionsBehaviour options(disk.State, prompts);
  options.AutobootText = "5";
  EXPECT_EQ(options.HandleCommand(TAction::Save), std::nullopt);
  // The same dialog object goes on after the refusal with its text still "5"; a second message
  // would fail the check on the texts below.
  options.DefaultEntry = 11;
  EXPECT_EQ(options.HandleCommand(TAction::Save), std::optional<TAnswer>{TAnswer::Ok});
  EXPECT_EQ(DefaultByte(disk), 11);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kUnused});
}

TEST_F(OptionsTest, OkDoesNothingWhileSaveIsDisabled) {
  AddEntries(3);
  // A disabled Save has to be stopped ahead of the input checks; the empty message list shows that
  // order.
  disk.State.Commands.Assign({{TAction::Save, false}});
  const TManagerImage before = disk.State.Tables.Manager();
  TOptionsBehaviour options(disk.State, prompts);
  options.AutobootText = "7";
  options.DefaultEntry = 5;  // would be refused with a message
  EXPECT_EQ(options.HandleCommand(TAction::Save), std::nullopt);
  EXPECT_TRUE(prompts.Messages.empty());
  EXPECT_EQ(disk.State.Tables.Manager(), before);
  // The dialog stays open and still closes.
  EXPECT_EQ(options.HandleCommand(TAction::Quit), std::optional<TAnswer>{TAnswer::Ok});
  EXPECT_EQ(disk.State.Tables.Manager(), before);
}

TEST_F(OptionsTest, AnyOtherCommandClosesWithoutStoring) {
  AddEntries(3);
  const TManagerImage before = disk.State.Tables.Manager();
  // These commands give the same Ok answer as a successful Save. The answer therefore tells that
  // the dialog closed, not that something was stored, and the image comparison has to settle that.
  for (const TAction c :
       {TAction::Quit, TAction::About, TAction::Add, TAction::Edit, TAction::Remove,
        TAction::Reload, TAction::Dummy, TAction::Install, TAction::Deinstall, TAction::Options}) {
    TOptionsBehaviour options(disk.State, prompts);
    // Save would accept both values, so it is the command alone that keeps them out of the image.
    options.AutobootText = "7";
    options.DefaultEntry = 1;
    EXPECT_EQ(options.HandleCommand(c), std::optional<TAnswer>{TAnswer::Ok}) << c;
    EXPECT_EQ(disk.State.Tables.Manager(), before) << c;
  }
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(OptionsTest, NeitherWritesNorChangesTheEnabledCommands) {
  AddEntries(2);
  // Two commands are switched off so that a Save that turned them on again would be noticed.
  disk.State.Commands.Assign({{TAction::Reload, false}, {TAction::Deinstall, false}});
  const TCommandSet commands = disk.State.Commands;
  const TMasterBoot mb = disk.State.Tables.MasterBoot();
  TOptionsBehaviour options(disk.State, prompts);
  options.AutobootText = "12";
  ASSERT_EQ(options.HandleCommand(TAction::Save), std::optional<TAnswer>{TAnswer::Ok});
  EXPECT_TRUE(disk.State.Commands == commands);
  EXPECT_TRUE(disk.State.Commands.IsEnabled(TAction::Save));
  EXPECT_FALSE(disk.State.Commands.IsEnabled(TAction::Reload));
  EXPECT_FALSE(disk.State.Commands.IsEnabled(TAction::Deinstall));
  EXPECT_EQ(disk.State.Tables.MasterBoot(), mb);
  // Shows that the Save did store; otherwise the unchanged state above would prove nothing.
  EXPECT_EQ(AutobootByte(disk), 0x12);
}

}  // namespace
}  // namespace veldor

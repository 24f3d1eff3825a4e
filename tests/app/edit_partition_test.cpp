/*
 * Checks the Edit partition dialog from opening to Ok, on a small disk whose tables are built in
 * memory. The dialog copies the entry into text fields and a type index; the tests change those
 * fields and then call Check, which only reports, or Ok, which refuses with a message or stores
 * the result. A successful Ok has to reach three places that must agree: the entry in the master
 * boot image, the name record in the manager image and the line in the table model. Names are
 * UTF-8 in the dialog and code page 437 in the images and lines.
 */
#include "app/edit_partition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "disk/type_names.h"
#include "tests/app/edit_partition_fixture.h"
#include "tests/support/change_images.h"
#include "tests/support/tables_snapshot.h"

namespace veldor {
namespace {

using testing::AddressTexts;
using testing::EntryOf;
using testing::kSmallGeometry;
using testing::SetAddressTexts;
using testing::TAddressTexts;
using testing::TInstalledDisk;
using testing::TScriptedPrompts;
using testing::TTablesSnapshot;
using testing::TUnscripted;

// Returns the raw 40 bytes of the name field with their trailing blanks, so a test can check the
// padding, which GetEntryName does not return.
std::string NameField(const TManagerImage& mi, int k) {
  const auto r = mi.Record(k);
  return std::string(reinterpret_cast<const char*>(r.data()) + kNameOffsetInRecord, kNameLength);
}

// Three entries; entry 2 is of the type given, not yet marked by Save (byte 0 is 00h).
class EditPartitionTest : public ::testing::Test {
 protected:
  // The three entries follow each other without a gap, so moving either end of entry 2 outwards by
  // one sector already reaches a neighbour. Entry 1 starts at sector 63 and the others at
  // cylinders 20 and 40. Tests that need another type or name in the middle pass it here.
  void Build(uint8_t secondType = 0x04, const std::string& secondName = "DATA") {
    const TDriveGeometry& g = kSmallGeometry;
    disk.AddPrimary(EntryOf(g, 63, 20159, 0x06), "DOS 6.22");
    disk.AddPrimary(EntryOf(g, 20160, 40319, secondType, 0x00), secondName);
    disk.AddPrimary(EntryOf(g, 40320, 60479, 0x07), "WINDOWS");
  }

  // Types the address of entry 2 as first..last.
  void TypeAddress(TEditPartitionBehaviour& edit, int32_t first, int32_t last) {
    // Cylinders and heads count from 0 and sectors from 1, so sector 20160 becomes 20, 0, 1. The
    // conversion uses kSmallGeometry and suits only disks of that shape.
    const TChs a = SectorToChs(kSmallGeometry, first);
    const TChs b = SectorToChs(kSmallGeometry, last);
    SetAddressTexts(edit.EditData,
                    {std::to_string(a.Cylinder), std::to_string(a.Head), std::to_string(a.Sector),
                     std::to_string(b.Cylinder), std::to_string(b.Head), std::to_string(b.Sector)});
  }

  TInstalledDisk disk;
  // A question without a scripted answer is agreed to and does not fail by itself. Tests that
  // expect silence therefore have to check that Messages and Inputs are empty.
  TScriptedPrompts prompts{TUnscripted::Agree};
};

TEST_F(EditPartitionTest, OpensWithTheEntrysAddressNameAndListedType) {
  Build(0x04);
  const TChs start = SectorToChs(kSmallGeometry, 20160);  // 20, 0, 1
  const TChs end = SectorToChs(kSmallGeometry, 40319);    // 39, 15, 63
  // Checked before the dialog is opened, so that a mistake in the conversion is not taken for one
  // in the dialog. For 40319, 39 * 1008 = 39312 leaves 1007, which is 15 * 63 + 62: head 15,
  // sector 63.
  ASSERT_EQ(start, (TChs{20, 0, 1}));
  ASSERT_EQ(end, (TChs{39, 15, 63}));
  TEditPartitionBehaviour edit(disk.State, prompts, 2);
  EXPECT_EQ(edit.EntrySlot(), 2);
  EXPECT_EQ(edit.EditData.NameText, "DATA");
  EXPECT_EQ(AddressTexts(edit.EditData), (TAddressTexts{"20", "0", "1", "39", "15", "63"}));
  // The index counts from 0, so type 04 is the third item of the list.
  EXPECT_EQ(edit.EditData.TypeIndex, 2);
  EXPECT_EQ(edit.TypeItemText(2), "04 - FAT 16");
  EXPECT_EQ(edit.TypeItemText(13), "FF - other");
  // A listed type leaves no remembered code, and the last item then shows FF although OtherType is
  // 0.
  EXPECT_EQ(edit.OtherType(), 0);
  // The geometry holds the highest cylinder and head, 99 and 15, while the bounds are exclusive
  // and so one higher. Sectors count from 1 up to 63, which gives <64.
  EXPECT_EQ(edit.CylinderBoundText(), "<100");
  EXPECT_EQ(edit.HeadBoundText(), "<16");
  EXPECT_EQ(edit.SectorBoundText(), "<64");
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(EditPartitionTest, ListsTheFourteenTypeItemsInOrder) {
  Build();
  TEditPartitionBehaviour edit(disk.State, prompts, 1);
  const char* items[] = {"01 - FAT 12",     "02 - XENIX",      "04 - FAT 16", "06 - Big DOS",
                         "07 - HPFS/NTFS",  "08 - Split",      "16 - ???",    "63 - Unixware",
                         "64 - Netware286", "65 - Netware386", "75 - PCIX",   "82 - Solaris",
                         "DB - CP/M",       "FF - other"};
  // The array needs one text for each of the kTypeListSize items, because the loop indexes it up
  // to that constant.
  for (int i = 0; i < kTypeListSize; ++i) EXPECT_EQ(edit.TypeItemText(i), items[i]) << i;
}

// Cylinder 1023 is the highest that the ten bits of a partition entry can hold.
TEST_F(EditPartitionTest, BoundsOfATypicalDrive) {
  TInstalledDisk big(TDriveGeometry{1023, 15, 63});
  big.AddPrimary(EntryOf(big.State.Geometry, 63, 1007, 0x06), "A");
  TEditPartitionBehaviour edit(big.State, prompts, 1);
  EXPECT_EQ(edit.CylinderBoundText(), "<1024");
  EXPECT_EQ(edit.HeadBoundText(), "<16");
  EXPECT_EQ(edit.SectorBoundText(), "<64");
}

TEST_F(EditPartitionTest, AnUnlistedTypeOpensOnTheOtherItemWithItsCode) {
  // FFh is among the codes although the last item shows FF by default: OtherType tells a real FFh
  // from no code at all.
  for (const uint8_t type : {uint8_t{0x05}, uint8_t{0x0A}, uint8_t{0xFF}, uint8_t{0x83}}) {
    TInstalledDisk d;
    d.AddPrimary(EntryOf(kSmallGeometry, 63, 1007, type), "X");
    TEditPartitionBehaviour edit(d.State, prompts, 1);
    EXPECT_EQ(edit.EditData.TypeIndex, kOtherTypeIndex);
    EXPECT_EQ(edit.OtherType(), type);
    EXPECT_EQ(edit.TypeItemText(kOtherTypeIndex), HexByte(type) + " - other");
  }
}

// The line puts " AS " between type and name, and this name contains the same four characters.
// Splitting at the last one would leave only GUEST.
TEST_F(EditPartitionTest, TakesTheNameAfterTheFirstAsOfTheLine) {
  Build(0x04, "HOST AS GUEST");
  testing::ChangeImages(disk.State.Tables, [](TMasterBoot&, TManagerImage& mi) {
    SetEntryName(mi, 3,
                 "\x8E"
                 "rger");  // code page 437 A-umlaut
  });
  // The record was changed directly in the image, so the model has to be taken anew before the
  // dialog is opened; its lines would otherwise still hold the old name.
  disk.State.Tables.TakeModel(disk.State.Installed);
  EXPECT_EQ(TEditPartitionBehaviour(disk.State, prompts, 2).EditData.NameText, "HOST AS GUEST");
  // Byte 8Eh of code page 437 becomes the two UTF-8 bytes C3h 84h in the dialog.
  EXPECT_EQ(TEditPartitionBehaviour(disk.State, prompts, 3).EditData.NameText, "\xC3\x84rger");
}

TEST_F(EditPartitionTest, OkStoresAddressTypeLineAndNameRecord) {
  Build(0x04);
  disk.State.PrimaryList.Focused = 0;
  const TManagerImage before = disk.State.Tables.Manager();
  TEditPartitionBehaviour edit(disk.State, prompts, 2);
  // Sector 23215 is cylinder 23, head 0, sector 32, so the partition ends in the middle of a
  // track. The range is 23215 - 21168 + 1 = 2048 sectors, shown as 1024 KB.
  TypeAddress(edit, 21168, 23215);  // 2048 sectors from cylinder 21, head 0, sector 1
  edit.EditData.TypeIndex = 0;      // FAT 12
  edit.EditData.NameText = " Games";
  EXPECT_EQ(edit.Ok(), TDialogOutcome::Close);
  EXPECT_TRUE(prompts.Messages.empty());
  EXPECT_TRUE(prompts.Inputs.empty());

  const TPartitionEntry e = disk.State.Tables.MasterBoot().PrimarySlot(2);
  EXPECT_EQ(e.BootIndicator, 0x00);  // marked only by Save
  EXPECT_EQ(e.SysType, 0x01);
  EXPECT_EQ(e.StartHead, 0);
  EXPECT_EQ(e.StartSector, 1);
  EXPECT_EQ(e.StartCylinder, 21);
  const TChs end = SectorToChs(kSmallGeometry, 23215);
  EXPECT_EQ(e.EndHead, end.Head);
  EXPECT_EQ(e.EndSector, end.Sector);
  EXPECT_EQ(e.EndCylinder, end.Cylinder);
  EXPECT_EQ(e.FirstSector, 21168u);
  EXPECT_EQ(e.SectorCount, 2048u);
  EXPECT_EQ(disk.State.Tables.MasterBoot().PrimarySlot(1),
            EntryOf(kSmallGeometry, 63, 20159, 0x06));

  const TLineList lines = PrimaryLines(disk.State.Tables.Model());
  ASSERT_EQ(lines.size(), 3u);
  // Of the two blanks after AS, one belongs to the separator and the other to the name.
  EXPECT_EQ(lines[1], "      1024 KB FAT 12 AS  Games");
  // Entry 1 has 20159 - 63 + 1 = 20097 sectors; the half KB is dropped, which gives 10048.
  EXPECT_EQ(lines[0], "     10048 KB BIGDOS AS DOS 6.22");
  EXPECT_EQ(disk.State.PrimaryList.Focused, 1);

  // The leading blank stays; bytes 0-4 and 45-47 and every other record are untouched.
  EXPECT_EQ(NameField(disk.State.Tables.Manager(), 2), " Games" + std::string(34, ' '));
  const auto now = disk.State.Tables.Manager().Record(2);
  const auto old = before.Record(2);
  // The name field is bytes 5 to 44 of the record. The bytes before and after it must survive,
  // whatever the name is.
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + 5, old.begin()));
  EXPECT_TRUE(std::equal(now.begin() + 45, now.end(), old.begin() + 45));
  TManagerImage expected = before;
  // Only the new record 2 is copied into the old image. If the result equals the present image, Ok
  // wrote nothing outside that record.
  std::memcpy(expected.Record(2).data(), now.data(), kRecordSize);
  EXPECT_EQ(disk.State.Tables.Manager(), expected);
}

// The entry has one byte for the cylinder and keeps its two high bits in bits 6 and 7 of the
// sector byte. Cylinder 300 is 256 + 44, so the bytes are 44 and 40h | 5; cylinder 1023 fills all
// ten bits.
TEST_F(EditPartitionTest, OkPacksCylindersAbove255) {
  TInstalledDisk big(TDriveGeometry{1023, 15, 63});
  big.AddPrimary(EntryOf(big.State.Geometry, 63, 1007, 0x06), "A");
  TEditPartitionBehaviour edit(big.State, prompts, 1);
  edit.EditData.FirstTrackText = "300";
  edit.EditData.FirstHeadText = "1";
  edit.EditData.FirstSectorText = "5";
  edit.EditData.LastTrackText = "1023";
  edit.EditData.LastHeadText = "15";
  edit.EditData.LastSectorText = "63";
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  const TPartitionEntry e = big.State.Tables.MasterBoot().PrimarySlot(1);
  EXPECT_EQ(e.StartCylinder, 300 - 256);
  EXPECT_EQ(e.StartSector, 0x40 | 5);
  EXPECT_EQ(e.EndCylinder, 0xFF);
  EXPECT_EQ(e.EndSector, 0xC0 | 63);
  // Sector 300, 1, 5 is 300 * 1008 + 63 + 4 = 302467. The disk ends at 1032191, so the count is
  // 729725.
  const int64_t first = AbsoluteSector(big.State.Geometry, 300, 1, 5);
  EXPECT_EQ(e.FirstSector, static_cast<uint32_t>(first));
  EXPECT_EQ(e.SectorCount, static_cast<uint32_t>(LastDiskSector(big.State.Geometry) - first + 1));
  // Reading the entry back must undo the packing and give the same first sector.
  EXPECT_EQ(EntryFirstSector(big.State.Geometry, e), first);
}

TEST_F(EditPartitionTest, NamesOfFortyAndOfNoCharacters) {
  Build();
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  ASSERT_EQ(forty.size(), 40u);
  {
    TEditPartitionBehaviour edit(disk.State, prompts, 1);
    edit.EditData.NameText = forty;
    ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
    EXPECT_EQ(NameField(disk.State.Tables.Manager(), 1), forty);
    // A name of full length fills the field to byte 44; the blank and the frame character behind
    // it must not be overwritten.
    EXPECT_EQ(disk.State.Tables.Manager().Record(1)[45], ' ');
    EXPECT_EQ(disk.State.Tables.Manager().Record(1)[46], kFrameVertical);
  }
  {
    TEditPartitionBehaviour edit(disk.State, prompts, 3);
    edit.EditData.NameText = "";
    ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
    EXPECT_EQ(NameField(disk.State.Tables.Manager(), 3), std::string(40, ' '));
    const std::string line = PrimaryLines(disk.State.Tables.Model())[2];
    // Without a name the line still ends with the separator, which the dialog needs to find where
    // the name begins.
    EXPECT_EQ(line.substr(line.size() - 4), " AS ");
  }
}

// The name goes the opposite way here, from UTF-8 in the dialog to one byte in the record, and the
// line takes over that byte unconverted.
TEST_F(EditPartitionTest, NamesAreStoredInCodePage437) {
  Build();
  TEditPartitionBehaviour edit(disk.State, prompts, 1);
  edit.EditData.NameText = "\xC3\x84rger";  // A-umlaut in UTF-8
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(GetEntryName(disk.State.Tables.Manager(), 1), "\x8Erger");
  EXPECT_EQ(PrimaryLines(disk.State.Tables.Model())[0], "     10048 KB BIGDOS AS \x8Erger");
}

TEST_F(EditPartitionTest, OkRefusesAndChangesNothing) {
  struct TCase {
    const char* What;
    const char* Texts[6];
    const char* Name;
    const char* Message;
  };
  // The cases cover three kinds of refusal: a text that cannot be used, a number outside the
  // geometry, and a last sector that is not beyond the first. Cylinder 100 is one too high for
  // this disk, and sector 0 does not exist because sectors count from 1.
  const TCase cases[] = {
      {"bad first sector",
       {"20", "0", "x", "39", "15", "63"},
       "N",
       "Illegal character in input field"},
      {"bad last head", {"20", "0", "1", "39", "", "63"}, "N", "Illegal character in input field"},
      {"first cylinder too high",
       {"100", "0", "1", "39", "15", "63"},
       "N",
       "Range error in input field"},
      {"last sector 0", {"20", "0", "1", "39", "15", "0"}, "N", "Range error in input field"},
      {"last before first",
       {"39", "0", "1", "20", "0", "1"},
       "N",
       "Error: Partitionsize less or equal 0!"},
      {"last equal to first",
       {"20", "0", "1", "20", "0", "1"},
       "N",
       "Error: Partitionsize less or equal 0!"},
      {"a name the boot menu cannot show",
       {"20", "0", "1", "39", "15", "63"},
       "\xE6\x97\xA5",
       "Illegal character in input field"},
  };
  // Built once for the whole table: since no case may change anything, each one finds the disk as
  // the first did. The snapshot inside the loop checks this case by case.
  Build();
  for (const TCase& c : cases) {
    const TTablesSnapshot before(disk.State.Tables);
    TScriptedPrompts p{TUnscripted::Agree};
    TEditPartitionBehaviour edit(disk.State, p, 2);
    // The fields are given in the order name, first address, last address, type. The type is set
    // to the other item so that an Ok that got past the checks would ask for a code, which the
    // test would notice in Inputs.
    edit.EditData = {c.Name,     c.Texts[0], c.Texts[1], c.Texts[2],
                     c.Texts[3], c.Texts[4], c.Texts[5], kOtherTypeIndex};
    EXPECT_EQ(edit.Ok(), TDialogOutcome::StayOpen) << c.What;
    EXPECT_EQ(p.Texts(), std::vector<std::string>{c.Message}) << c.What;
    EXPECT_TRUE(p.Inputs.empty()) << c.What;  // refused before the type is asked for
    EXPECT_TRUE(before.Unchanged(disk.State.Tables)) << c.What;
    EXPECT_EQ(edit.EditData.FirstSectorText, c.Texts[2]) << c.What;  // the texts as typed
  }
}

// Sector 10000 lies in entry 1 and 50000 in entry 3. Ok stores the range all the same; naming the
// partition in the way is left to Check.
TEST_F(EditPartitionTest, OkStoresAnOverlapWithoutAQuestion) {
  Build();
  TEditPartitionBehaviour edit(disk.State, prompts, 2);
  TypeAddress(edit, 10000, 50000);  // reaches into entries 1 and 3
  EXPECT_EQ(edit.Ok(), TDialogOutcome::Close);
  EXPECT_TRUE(prompts.Messages.empty());
  EXPECT_EQ(disk.State.Tables.MasterBoot().PrimarySlot(2).FirstSector, 10000u);
}

TEST_F(EditPartitionTest, OkFocusesTheEditedLine) {
  Build();
  disk.State.PrimaryList.Focused = 2;
  TEditPartitionBehaviour edit(disk.State, prompts, 1);
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  EXPECT_EQ(disk.State.PrimaryList.Focused, 0);
}

// Answers holds the reply to each code question in turn, and Messages the errors expected between
// them. An empty optional stands for a cancelled question.
struct TPromptCase {
  const char* What;
  std::vector<std::optional<std::string>> Answers;
  uint8_t Type;
  std::vector<std::string> Messages;
};

TEST_F(EditPartitionTest, TheOtherItemAsksForTheCodeUntilItIsValid) {
  const std::string kIllegalId =
      "Illegal character in input field\nType the code in hexadecimal: 83, 83h or 0x83";
  const TPromptCase cases[] = {
      {"0Bh", {"0Bh"}, 0x0B, {}},
      {"lower case", {"bh"}, 0x0B, {}},
      {"upper-case H", {"2CH"}, 0x2C, {}},
      {"no letter h: hexadecimal all the same", {"1F"}, 0x1F, {}},
      {"83 is 83h", {"83"}, 0x83, {}},
      {"0x form", {"0x83"}, 0x83, {}},
      {"0b is the code 0Bh", {"0b"}, 0x0B, {}},
      {"dollar form", {"$0c"}, 0x0C, {}},
      {"a bad digit", {"1Gh", "07h"}, 0x07, {kIllegalId}},
      {"no digit", {"h", "07h"}, 0x07, {kIllegalId}},
      {"a sign", {"-1", "07h"}, 0x07, {kIllegalId}},
      {"above 255", {"100h", "0Ah"}, 0x0A, {"Range error in input field"}},
      {"FFh is a code like any other", {"FFh"}, 0xFF, {}},
      {"text after the h is ignored", {"3hx"}, 0x03, {}},
  };
  // Each case gets its own disk and prompts, because a successful Ok changes the type and the
  // prompts add up what they recorded.
  for (const TPromptCase& c : cases) {
    TInstalledDisk d;
    d.AddPrimary(EntryOf(kSmallGeometry, 63, 1007, 0x06), "A");
    TScriptedPrompts p{TUnscripted::Agree};
    p.InputAnswers.assign(c.Answers.begin(), c.Answers.end());
    TEditPartitionBehaviour edit(d.State, p, 1);
    edit.EditData.TypeIndex = kOtherTypeIndex;
    ASSERT_EQ(edit.Ok(), TDialogOutcome::Close) << c.What;
    EXPECT_EQ(d.State.Tables.MasterBoot().PrimarySlot(1).SysType, c.Type) << c.What;
    EXPECT_EQ(p.Texts(), c.Messages) << c.What;
    // As many questions as answers means that a refused code leads to one more question and a
    // valid one ends the loop.
    ASSERT_EQ(p.Inputs.size(), c.Answers.size()) << c.What;
    for (const auto& input : p.Inputs) {
      EXPECT_EQ(input.Title, "Edit Partition...");
      EXPECT_EQ(input.Label, "Enter partition id");
      EXPECT_EQ(input.Initial, "00h");  // a listed type remembers no code
      EXPECT_EQ(input.Limit, 4);
    }
    for (const auto& m : p.Messages) EXPECT_EQ(m.Kind, TMessageKind::Error);
    // The line must be drawn from the stored entry, so it is compared with one made from the type
    // now in the table.
    EXPECT_EQ(PrimaryLines(d.State.Tables.Model())[0],
              PrimaryTableLine(d.State.Tables.MasterBoot().PrimarySlot(1), "A"))
        << c.What;
  }
}

TEST_F(EditPartitionTest, CancellingTheCodeQuestionCancelsTheOkAndChangesNothing) {
  // Cancelled at once, and cancelled after a refused code.
  const std::vector<std::vector<std::optional<std::string>>> scripts = {{std::nullopt},
                                                                        {"xyz", std::nullopt}};
  // The second script shows that a cancel still works after an error: the question is asked twice,
  // and the first reply leaves no trace.
  for (const auto& answers : scripts) {
    TInstalledDisk d;
    d.AddPrimary(EntryOf(kSmallGeometry, 63, 1007, 0x06), "A");
    const TMasterBoot before = d.State.Tables.MasterBoot();
    const TLineList lines = PrimaryLines(d.State.Tables.Model());
    TScriptedPrompts p{TUnscripted::Agree};
    p.InputAnswers.assign(answers.begin(), answers.end());
    TEditPartitionBehaviour edit(d.State, p, 1);
    // The name is changed as well, so that the comparison of the lines would show a name stored
    // before the question was cancelled.
    edit.EditData.NameText = "B";
    edit.EditData.TypeIndex = kOtherTypeIndex;
    EXPECT_EQ(edit.Ok(), TDialogOutcome::StayOpen);
    EXPECT_EQ(p.Inputs.size(), answers.size());
    EXPECT_EQ(d.State.Tables.MasterBoot(), before);
    EXPECT_EQ(PrimaryLines(d.State.Tables.Model()), lines);
  }
}

TEST(TypeCode, ReadsHexadecimalInEveryUsualForm) {
  // The parser takes blanks around the digits but not between them. It returns 0x100 although no
  // type code is that large; refusing values above 255 is left to the dialog.
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"83", 0x83},         {"83h", 0x83},         {"83H", 0x83},        {"0x83", 0x83},
      {"0X83", 0x83},       {"$83", 0x83},         {" 7 ", 0x07},        {"ff", 0xFF},
      {"100", 0x100},       {"", std::nullopt},    {"0x", std::nullopt}, {"g", std::nullopt},
      {"-1", std::nullopt}, {"8 3", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseTypeCode(text), value) << text;
}

TEST_F(EditPartitionTest, AnUnlistedTypeIsProposedAndKeptByEnter) {
  Build(0x05);
  // The reply repeats the proposed text, which is what pressing Enter on it amounts to. Ok asks
  // even though the type has not been changed.
  prompts.InputAnswers = {"05h"};
  TEditPartitionBehaviour edit(disk.State, prompts, 2);
  ASSERT_EQ(edit.EditData.TypeIndex, kOtherTypeIndex);
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  ASSERT_EQ(prompts.Inputs.size(), 1u);
  EXPECT_EQ(prompts.Inputs[0].Initial, "05h");
  EXPECT_EQ(disk.State.Tables.MasterBoot().PrimarySlot(2).SysType, 0x05);
  // Entry 2 has 20 cylinders of 1008 sectors, 20160 in all, which is 10080 KB.
  EXPECT_EQ(PrimaryLines(disk.State.Tables.Model())[1], "     10080 KB EXTENDED AS DATA");
}

TEST_F(EditPartitionTest, AListedTypeNeedsNoQuestion) {
  Build(0x05);
  TEditPartitionBehaviour edit(disk.State, prompts, 2);
  // Index 12 is DB - CP/M, the last item with a fixed code.
  edit.EditData.TypeIndex = 12;
  ASSERT_EQ(edit.Ok(), TDialogOutcome::Close);
  EXPECT_TRUE(prompts.Inputs.empty());
  EXPECT_EQ(disk.State.Tables.MasterBoot().PrimarySlot(2).SysType, 0xDB);
}

TEST_F(EditPartitionTest, CheckShowsOneFindingAndChangesNothing) {
  struct TCase {
    const char* What;
    int32_t First, Last;
    const char* FirstSector;
    const char* LastHead;
    const char* Message;
  };
  // A null text leaves the field as TypeAddress filled it. The first case also shows that Check
  // does not count the entry itself as an overlap; the second ends on sector 40320, the first one
  // of entry 3.
  const TCase cases[] = {
      {"its own range", 20160, 40319, nullptr, nullptr, "This partition is ok!"},
      {"into entry 3", 20160, 40320, nullptr, nullptr, "Range mismatch with partition WINDOWS"},
      {"one sector", 20160, 20160, nullptr, nullptr, "Error: Partitionsize less or equal 0!"},
      // The last address is not looked at when the first is refused.
      {"bad first, bad last", 20160, 40319, "x", "99", "Illegal character in input field"},
      {"good first, bad last", 20160, 40319, nullptr, "99", "Range error in input field"},
  };
  Build();
  for (const TCase& c : cases) {
    const TTablesSnapshot before(disk.State.Tables);
    TScriptedPrompts p{TUnscripted::Agree};
    TEditPartitionBehaviour edit(disk.State, p, 2);
    // The address goes in before the bad texts, which replace single fields of it.
    TypeAddress(edit, c.First, c.Last);
    if (c.FirstSector) edit.EditData.FirstSectorText = c.FirstSector;
    if (c.LastHead) edit.EditData.LastHeadText = c.LastHead;
    edit.EditData.TypeIndex = kOtherTypeIndex;  // Check never asks for the type
    // Neither the new name nor the new type index may reach the tables, which the snapshot
    // confirms below.
    edit.EditData.NameText = "changed";
    edit.Check();
    EXPECT_EQ(p.Texts(), std::vector<std::string>{c.Message}) << c.What;
    EXPECT_TRUE(p.Inputs.empty()) << c.What;
    EXPECT_TRUE(before.Unchanged(disk.State.Tables)) << c.What;
  }
}

// An entry written for a larger disk (cylinders 150-160 of this 100-cylinder one) opens with its
// own address, which Check and Ok refuse with the range error; nothing changes until the user
// gives an address on the disk.
TEST_F(EditPartitionTest, AnEntryPastTheEndOfTheDiskIsARangeErrorForCheckAndOk) {
  Build();
  // Added after the three entries of Build, so it is entry 4. It covers sectors 151200 to 162287,
  // while the disk ends at 100799.
  disk.AddPrimary(EntryOf(kSmallGeometry, 150 * 1008, 161 * 1008 - 1, 0x06), "BIGGER");
  const TMasterBoot mb = disk.State.Tables.MasterBoot();
  TEditPartitionBehaviour edit(disk.State, prompts, 4);
  EXPECT_EQ(edit.EditData.FirstTrackText, "150");
  edit.Check();
  EXPECT_EQ(edit.Ok(), TDialogOutcome::StayOpen);
  // One message comes from Check and one from Ok, in that order.
  EXPECT_EQ(prompts.Texts(),
            (std::vector<std::string>{"Range error in input field", "Range error in input field"}));
  EXPECT_EQ(disk.State.Tables.MasterBoot(), mb);
}

}  // namespace
}  // namespace veldor

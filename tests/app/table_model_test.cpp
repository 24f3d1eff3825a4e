// The table model: the rows read from the track-0 images, the lines rendered from them, and
// the edits, which must leave the images saying what the rows say.
#include "app/table_model.h"

#include <gtest/gtest.h>

#include "app/tables.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/change_images.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {
namespace {

// Images as an installation leaves them, with named entries and a boot table.
struct TImages {
  TMasterBoot MasterBoot;
  TManagerImage Manager;

  // Each vector's element 0 goes to slot 1, since slots count from 1. The boot table goes into a
  // scratch sector first because ComposeMasterBoot carries it from there into MasterBoot. The
  // primary slots must be set before ComposeManagerImage, which is given that sector, and the
  // names come last so that they land in the records it has laid out.
  TImages(const std::vector<TNamed>& primary, const std::vector<TPartitionEntry>& boot) {
    TMasterBoot current;
    for (size_t d = 0; d < boot.size(); ++d) current.SetBootSlot(static_cast<int>(d) + 1, boot[d]);
    ComposeMasterBoot(current, MasterBoot);
    for (size_t k = 0; k < primary.size(); ++k)
      MasterBoot.SetPrimarySlot(static_cast<int>(k) + 1, primary[k].Entry);
    ComposeManagerImage(MasterBoot, Manager);
    for (size_t k = 0; k < primary.size(); ++k)
      SetEntryName(Manager, static_cast<int>(k) + 1, primary[k].Name);
  }
};

// Installed must be set before TakeModel, which is passed it to decide whether the primary entries
// become rows, and Load must come first so that there are images to take rows from. Callers pass a
// temporary TImages, so the state has to keep its own copy of both images.
TProgramState StateOf(const TImages& images, bool installed = true) {
  TProgramState state;
  state.Geometry = kTestGeometry;
  state.Tables.Load(images.MasterBoot, images.Manager);
  state.Installed = installed;
  state.Tables.TakeModel(state.Installed);
  return state;
}

// What the images say, read back as at a Reload.
TTableModel ReadBack(const TProgramState& state) {
  // The flag is always true, so primary rows are read whatever state.Installed says. Comparing the
  // result with state.Tables.Model() shows whether an edit changed rows and images alike.
  return ModelFromImages(state.Tables.MasterBoot(), state.Tables.Manager(), true);
}

TEST(TableModel, TakesOneRowPerEntryLineAndTheFourBootSlots) {
  // The gap at boot slot 2 is deliberate: the entry behind it must stay in slot 3 and not move up.
  // Boot rows keep their slot numbers, while primary rows are counted by the entries present.
  const TImages images({{kDos, "DOS"}, {kNt, "NT"}}, {kExtended, {}, kOther});
  const TTableModel model = ModelFromImages(images.MasterBoot, images.Manager, true);
  ASSERT_EQ(model.PrimaryCount(), 2);
  EXPECT_EQ(model.PrimaryRow(1), (TPrimaryRow{kDos, "DOS"}));
  EXPECT_EQ(model.PrimaryRow(2), (TPrimaryRow{kNt, "NT"}));
  EXPECT_EQ(model.BootSlot(1), kExtended);
  EXPECT_EQ(model.BootSlot(2), TPartitionEntry{});
  EXPECT_EQ(model.BootSlot(3), kOther);
  EXPECT_EQ(model.BootSlot(4), TPartitionEntry{});
}

TEST(TableModel, WithoutTheBootManagerHasNoPrimaryRows) {
  const TImages images({{kDos, "DOS"}}, {kNt});
  // The manager image does hold the DOS entry here, so it is the false flag alone that leaves the
  // rows out. The boot slots come from sector 1 and are still taken.
  const TTableModel model = ModelFromImages(images.MasterBoot, images.Manager, false);
  EXPECT_TRUE(model.Primary.empty());
  EXPECT_EQ(model.BootSlot(1), kNt);
}

TEST(TableModel, AllTwelveRecordsWithoutAFrameAreTwelveRows) {
  std::vector<TNamed> twelve;
  // With E0 to E11 filling all twelve records, none is left for the bottom frame, so the count has
  // to stop at the end of the records instead of at a frame.
  for (int k = 0; k < kPrimarySlots; ++k) twelve.push_back({kDos, "E" + std::to_string(k)});
  const TImages images(twelve, {});
  EXPECT_EQ(ModelFromImages(images.MasterBoot, images.Manager, true).PrimaryCount(), 12);
}

TEST(TableModel, RendersTheLinesTheListsShow) {
  TTableModel model;
  // A row may lack a name, and is then shown with kNoName. The size is right-aligned in ten
  // characters, so 1480 has six spaces before it and 0 has nine.
  model.Primary = {{kDos, "DOS"}, {kNt, std::nullopt}};
  model.Boot[0] = kExtended;
  EXPECT_EQ(PrimaryLines(model),
            (TLineList{"      1480 KB BIGDOS AS DOS", "      1512 KB HPFS/NTFS AS NONAME"}));
  EXPECT_EQ(BootLines(model), (TLineList{"      1008 KB EXTENDED", "         0 KB unused",
                                         "         0 KB unused", "         0 KB unused"}));
  EXPECT_EQ(ShownName(model.Primary[1]), kNoName);
}

TEST(TableEdits, EditChangesTheRowTheSlotAndTheNameOnlyOfItsRecord) {
  TProgramState state = StateOf(TImages({{kDos, "DOS"}, {kNt, "NT"}}, {}));
  // Bytes 0 to 4 and 45 to 47 are not the name's.
  testing::ChangeImages(state.Tables,
                        [](TMasterBoot&, TManagerImage& mi) { mi.Record(2)[1] = 'x'; });
  // One edit has to reach three places: the model's row, the slot in sector 1 and the name in the
  // manager's record. The checks below look at each of them.
  state.Tables.EditPrimaryEntry(2, kOther, "LINUX");
  EXPECT_EQ(state.Tables.PrimaryRow(2), (TPrimaryRow{kOther, "LINUX"}));
  EXPECT_EQ(state.Tables.MasterBoot().PrimarySlot(2), kOther);
  EXPECT_EQ(GetEntryName(state.Tables.Manager(), 2), "LINUX");
  // The byte planted before the edit must survive, which it would not if the edit rebuilt the
  // whole record instead of writing just the name.
  EXPECT_EQ(state.Tables.Manager().Record(2)[1], 'x');
  EXPECT_EQ(PrimaryLines(state.Tables.Model())[1], "      1008 KB Linux AS LINUX");
  EXPECT_EQ(ReadBack(state), state.Tables.Model());
}

TEST(TableEdits, MarkingTheUsedEntriesMarksTheRowsAsTheImages) {
  TProgramState state = StateOf(TImages({{kDos, "DOS"}, {kNt, "NT"}}, {}));
  // Bit 7 has to be clear beforehand, or the checks after the marking would prove nothing.
  ASSERT_EQ(state.Tables.PrimaryRow(1).Entry.BootIndicator & 0x80, 0);
  state.Tables.MarkUsedEntries();
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(state.Tables.MasterBoot().PrimarySlot(k).BootIndicator & 0x80, 0x80) << k;
    EXPECT_EQ(state.Tables.PrimaryRow(k).Entry, state.Tables.MasterBoot().PrimarySlot(k)) << k;
  }
  // Marking must pass over free slots: an 0x80 here would leave a slot that is no longer all zero.
  EXPECT_FALSE(state.Tables.MasterBoot().PrimarySlot(3).Used());
  EXPECT_EQ(state.Tables.MasterBoot().PrimarySlot(3).BootIndicator, 0) << "a free slot stays";
  EXPECT_EQ(ReadBack(state), state.Tables.Model());
}

TEST(TableEdits, RemoveMovesTheRowsSlotsAndRecordsBehindItUp) {
  TProgramState state = StateOf(TImages({{kDos, "DOS"}, {kNt, "NT"}, {kOther, "Other"}}, {}));
  // NT and Other move from rows 2 and 3 to 1 and 2. The slot left over at the end must be zeroed,
  // and the menu must end one record earlier, or the images would still hold three entries.
  state.Tables.RemovePrimaryRow(1);
  ASSERT_EQ(state.Tables.PrimaryCount(), 2);
  EXPECT_EQ(state.Tables.PrimaryRow(1), (TPrimaryRow{kNt, "NT"}));
  EXPECT_EQ(state.Tables.MasterBoot().PrimarySlot(3), TPartitionEntry{});
  EXPECT_EQ(CountPrimaryEntries(state.Tables.Manager()), 2);
  EXPECT_EQ(PrimaryLines(state.Tables.Model()).size(), 2u);
  EXPECT_EQ(ReadBack(state), state.Tables.Model());
}

TEST(TableEdits, AppendAddsAnUnnamedRowWhoseRecordIsNamedByType) {
  TProgramState state = StateOf(TImages({{kDos, "DOS"}}, {}));
  TPartitionEntry dummy = kNt;
  // Just the type differs from kNt, so the line below still shows kNt's 1512 KB.
  dummy.SysType = kTypeDummy;
  state.Tables.AppendPrimaryRow(dummy);
  ASSERT_EQ(state.Tables.PrimaryCount(), 2);
  // The model keeps the row unnamed while the record already holds a name made from the type. Rows
  // and images differ here until the next read, so this test does not expect ReadBack to equal the
  // model.
  EXPECT_EQ(state.Tables.PrimaryRow(2), (TPrimaryRow{dummy, std::nullopt}));
  EXPECT_EQ(PrimaryLines(state.Tables.Model())[1], "      1512 KB DUMMY AS NONAME");
  EXPECT_EQ(GetEntryName(state.Tables.Manager(), 2), " DUMMY");
  // The bottom frame moves down behind the new entry: two entries, the frame in record 3, and a
  // zero byte at the start of record 4.
  EXPECT_EQ(state.Tables.Manager().Record(3)[0], kFrameBottomLeft);
  EXPECT_EQ(state.Tables.Manager().Record(4)[0], 0);
  // Read back, the entry is named after its type, as after a Reload.
  const TTableModel back = ReadBack(state);
  EXPECT_EQ(back.PrimaryRow(2), (TPrimaryRow{dummy, " DUMMY"}));
}

// A name that begins with the bottom frame's character ends the menu's entries at its record;
// the rows still say how many entries there are, and a new one goes behind them.
TEST(TableEdits, AppendFollowsTheRowsWhenANameLooksLikeTheFrame) {
  TProgramState state = StateOf(TImages({{kDos, "DOS"}, {kNt, "NT"}}, {}));
  // The literal is split because a hex escape takes in every hex digit that follows, and the D of
  // DOS is one.
  state.Tables.EditPrimaryEntry(1, kDos,
                                "\xCD"
                                "DOS");
  // This is the trap being set: the image now counts 0 entries although there are two rows. An
  // append placed by that count would go to slot 1 over DOS; placed by the rows, it goes to slot
  // 3.
  ASSERT_EQ(CountPrimaryEntries(state.Tables.Manager()), 0);
  state.Tables.AppendPrimaryRow(kOther);
  EXPECT_EQ(state.Tables.PrimaryCount(), 3);
  EXPECT_EQ(state.Tables.MasterBoot().PrimarySlot(3), kOther);
  EXPECT_EQ(state.Tables.MasterBoot().PrimarySlot(2), kNt);
  EXPECT_EQ(GetEntryName(state.Tables.Manager(), 2), "NT");
}

TEST(TableEdits, ABootSlotGetsAllSixteenBytes) {
  TProgramState state = StateOf(TImages({}, {kDos, kNt, kOther}));
  state.Tables.SetBootSlot(2, {});
  TPartitionEntry active = kExtended;
  // The boot flag does not show in the rendered line, so only comparing the whole entry proves
  // that it was stored.
  active.BootIndicator = 0x80;
  state.Tables.SetBootSlot(4, active);
  EXPECT_EQ(state.Tables.MasterBoot().BootSlot(2), TPartitionEntry{});
  EXPECT_EQ(state.Tables.MasterBoot().BootSlot(4), active);
  EXPECT_EQ(BootLines(state.Tables.Model())[1], "         0 KB unused");
  EXPECT_EQ(BootLines(state.Tables.Model())[3], "      1008 KB EXTENDED");
  EXPECT_EQ(ReadBack(state).Boot, state.Tables.Model().Boot);
}

}  // namespace
}  // namespace veldor::testing

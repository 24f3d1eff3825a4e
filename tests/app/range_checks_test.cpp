#include "app/range_checks.h"

#include <gtest/gtest.h>

#include "disk/geometry_guess.h"
#include "tests/app/edit_partition_fixture.h"
#include "tests/support/tables_snapshot.h"

namespace veldor {
namespace {

using testing::EntryOf;
using testing::kSmallGeometry;
using testing::TInstalledDisk;
using testing::TScriptedPrompts;
using testing::TTablesSnapshot;
using testing::TUnscripted;

struct TChsCase {
  const char* Cylinder;
  const char* Head;
  const char* Sector;
  std::optional<TChs> Result;
  const char* Message;  // nullptr: none
};

class CheckChsFieldsTest : public ::testing::TestWithParam<TChsCase> {};

TEST_P(CheckChsFieldsTest, ConvertsAndChecksAgainstTheGeometry) {
  const TChsCase& c = GetParam();
  TScriptedPrompts prompts{TUnscripted::Agree};
  // 1024 cylinders, 16 heads, 63 sectors: the widest cylinder field a table can hold.
  const TDriveGeometry g{1023, 15, 63};
  const std::optional<TChs> result = CheckChsFields(g, prompts, c.Cylinder, c.Head, c.Sector);
  EXPECT_EQ(result, c.Result);
  if (c.Message == nullptr) {
    EXPECT_TRUE(prompts.Messages.empty());
  } else {
    ASSERT_EQ(prompts.Messages.size(), 1u);
    EXPECT_EQ(prompts.Messages[0].Text, c.Message);
    EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
    EXPECT_EQ(prompts.Messages[0].Buttons, TButtons::Ok);
  }
}

constexpr const char* kIllegal = "Illegal character in input field";
constexpr const char* kRange = "Range error in input field";

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckChsFieldsTest,
    ::testing::Values(
        TChsCase{"12", "3", "4", TChs{12, 3, 4}, nullptr},
        TChsCase{"1023", "15", "63", TChs{1023, 15, 63}, nullptr},  // the highest address
        TChsCase{"0", "0", "1", TChs{0, 0, 1}, nullptr},
        TChsCase{" 12", "0", "1", TChs{12, 0, 1}, nullptr},  // a leading blank is skipped
        TChsCase{"$1F", "0", "1", TChs{31, 0, 1}, nullptr},
        TChsCase{"12 ", "0", "1", std::nullopt, kIllegal},  // nothing may follow the digits
        TChsCase{"", "0", "1", std::nullopt, kIllegal},
        TChsCase{"1", "x", "1", std::nullopt, kIllegal},
        TChsCase{"1", "0", "", std::nullopt, kIllegal},
        TChsCase{"99999999999", "0", "1", std::nullopt, kIllegal},  // beyond 32 bits
        TChsCase{"1024", "0", "1", std::nullopt, kRange},
        TChsCase{"-1", "0", "1", std::nullopt, kRange},
        TChsCase{"0", "16", "1", std::nullopt, kRange},  // MaxHead + 1
        TChsCase{"0", "-1", "1", std::nullopt, kRange},
        TChsCase{"0", "0", "0", std::nullopt, kRange},
        TChsCase{"0", "0", "64", std::nullopt, kRange},
        // Tested before narrowing: never cylinder 0 or head 44.
        TChsCase{"65536", "0", "1", std::nullopt, kRange},
        TChsCase{"0", "300", "1", std::nullopt, kRange},
        TChsCase{"0", "0", "257", std::nullopt, kRange},
        // A bad text in a later field wins over a range error in an earlier one.
        TChsCase{"65536", "0", "1x", std::nullopt, kIllegal},
        TChsCase{"0", "300", "x", std::nullopt, kIllegal}));

// The geometry of a disk image is never larger than the image: the guess for 130 cylinders and
// a part of one more holds 130 cylinders, and an address beyond them, which would lie past the
// disk's last sector, is the range error that Check and Ok show.
TEST(CheckChsFields, AnAddressPastTheLastSectorOfTheDiskIsARangeError) {
  const std::vector<uint8_t> blank(512, 0);
  const TDriveGeometry g =
      GeometryFromCounts(GuessGeometryAndSource(130 * 1008 + 500, blank).Counts);
  ASSERT_EQ(LastDiskSector(g), 130 * 1008 - 1);
  TScriptedPrompts prompts{TUnscripted::Agree};
  EXPECT_EQ(CheckChsFields(g, prompts, "129", "15", "63"), (TChs{129, 15, 63}));
  EXPECT_TRUE(prompts.Messages.empty());
  EXPECT_EQ(CheckChsFields(g, prompts, "130", "0", "1"), std::nullopt);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].Text, kRange);
}

TEST(CheckPartitionSize, RefusesARangeOfOneSectorOrLess) {
  for (const auto& [first, last, ok] :
       {std::tuple{100, 101, true}, {100, 100, false}, {100, 99, false}, {0, 1, true}}) {
    TScriptedPrompts prompts{TUnscripted::Agree};
    EXPECT_EQ(CheckPartitionSize(prompts, first, last), ok) << first << ".." << last;
    if (ok) {
      EXPECT_TRUE(prompts.Messages.empty());
    } else {
      ASSERT_EQ(prompts.Messages.size(), 1u);
      EXPECT_EQ(prompts.Messages[0].Text, "Error: Partitionsize less or equal 0!");
      EXPECT_EQ(prompts.Messages[0].Kind, TMessageKind::Error);
    }
  }
}

// Three primary entries with gaps between them, an extended partition in boot slot 1, the copy
// of entry 1 in slot 2 (the last selection), FAT 16 in slot 3 and a free slot 4.
class CheckPartitionRangeTest : public ::testing::Test {
 protected:
  CheckPartitionRangeTest() {
    const TDriveGeometry& g = kSmallGeometry;
    disk.AddPrimary(EntryOf(g, 63, 20159, 0x06), "DOS 6.22");
    disk.AddPrimary(EntryOf(g, 30240, 40319, 0x83), "LINUX");
    disk.AddPrimary(EntryOf(g, 50400, 60479, 0x07), std::string(40, ' '));
    testing::ChangeImages(disk.State.Tables, [&g](TMasterBoot& mb, TManagerImage&) {
      mb.SetBootSlot(1, EntryOf(g, 70560, 80639, kTypeExtended, 0));
      mb.SetBootSlot(2, mb.PrimarySlot(1));
      mb.SetBootSlot(3, EntryOf(g, 90720, 100799, 0x04, 0));
      mb.SetBootSlot(4, TPartitionEntry{});
    });
    disk.State.Tables.TakeModel(true);
  }

  // The one message the check shows for entry k and the range first..last.
  TScriptedPrompts::TMessage Check(int k, int32_t first, int32_t last) {
    TScriptedPrompts prompts{TUnscripted::Agree};
    const TTablesSnapshot before(disk.State.Tables);
    CheckPartitionRange(disk.State, prompts, k, SectorToChs(kSmallGeometry, first),
                        SectorToChs(kSmallGeometry, last));
    EXPECT_TRUE(before.Unchanged(disk.State.Tables));
    EXPECT_EQ(prompts.Messages.size(), 1u);
    return prompts.Messages.empty() ? TScriptedPrompts::TMessage{} : prompts.Messages[0];
  }

  TInstalledDisk disk;
};

struct TRangeCase {
  const char* What;
  int K;
  int32_t First, Last;
  const char* Message;
  TMessageKind Kind;
};

constexpr TMessageKind kWarn = TMessageKind::Warning;
constexpr TMessageKind kInfo = TMessageKind::Information;

TEST_F(CheckPartitionRangeTest, ShowsTheFirstFindingInItsOrder) {
  const TRangeCase cases[] = {
      {"its own range, and slot 2 holds its copy", 1, 63, 20159, "This partition is ok!", kInfo},
      {"in a gap", 1, 20160, 30239, "This partition is ok!", kInfo},
      {"before every partition; free slot 4 is -1..-1", 2, 0, 62, "This partition is ok!", kInfo},
      {"encloses entry 2", 1, 20160, 50399, "This partition is ok!", kInfo},
      {"touches the end of entry 1", 2, 20159, 30000, "Range mismatch with partition DOS 6.22",
       kWarn},
      {"touches the start of entry 2", 1, 20160, 30240, "Range mismatch with partition LINUX",
       kWarn},
      {"inside entry 2", 1, 31000, 32000, "Range mismatch with partition LINUX", kWarn},
      {"entries 2 and 3: the lower first", 1, 35000, 55000, "Range mismatch with partition LINUX",
       kWarn},
      {"an all-blank name", 1, 55000, 56000, "Range mismatch with partition ", kWarn},
      {"entry 3 and the extended slot: the primary table first", 1, 55000, 75000,
       "Range mismatch with partition ", kWarn},
      {"the extended slot", 1, 65000, 75000, "Range mismatch with EXTENDED partition in boot table",
       kWarn},
      {"slot 3", 1, 85000, 95000, "Range mismatch with FAT 16 partition in boot table", kWarn},
      {"one sector, inside entry 2: the size first", 1, 31000, 31000,
       "Error: Partitionsize less or equal 0!", TMessageKind::Error},
      {"reversed", 1, 100, 50, "Error: Partitionsize less or equal 0!", TMessageKind::Error},
  };
  for (const TRangeCase& c : cases) {
    const auto m = Check(c.K, c.First, c.Last);
    EXPECT_EQ(m.Text, c.Message) << c.What;
    EXPECT_EQ(m.Kind, c.Kind) << c.What;
    EXPECT_EQ(m.Buttons, TButtons::Ok) << c.What;
  }
}

TEST_F(CheckPartitionRangeTest, SlotTwoIsNeverCompared) {
  // Boot slot 2 holds a partition of its own here; a range inside it is still ok.
  disk.State.Tables.SetBootSlot(2, EntryOf(kSmallGeometry, 20160, 30239, 0x06, 0));
  EXPECT_EQ(Check(1, 21000, 22000).Text, "This partition is ok!");
}

TEST_F(CheckPartitionRangeTest, ComparesOnlyTheEntriesTheUpperListShows) {
  // N is the number of rows the upper list shows: with none, only the boot table is tested.
  disk.State.Tables.TakeModel(false);
  EXPECT_EQ(Check(1, 31000, 32000).Text, "This partition is ok!");
  EXPECT_EQ(Check(1, 65000, 75000).Text, "Range mismatch with EXTENDED partition in boot table");
  // Two rows while the primary table keeps its third entry: the records end behind the second.
  testing::ChangeImages(disk.State.Tables, [](TMasterBoot&, TManagerImage& mi) {
    mi.Record(3)[kNameOffsetInRecord] = kFrameHorizontal;
  });
  disk.State.Tables.TakeModel(true);
  ASSERT_EQ(disk.State.Tables.PrimaryCount(), 2);
  ASSERT_TRUE(disk.State.Tables.TableSlot(3).Used());
  EXPECT_EQ(Check(1, 31000, 32000).Text, "Range mismatch with partition LINUX");
  EXPECT_EQ(Check(1, 55000, 56000).Text, "This partition is ok!");
}

TEST_F(CheckPartitionRangeTest, ShowsNamesInTheTerminalsCharacters) {
  disk.State.Tables.EditPrimaryEntry(2, disk.State.Tables.PrimaryRow(2).Entry,
                                     "M\x84rz");  // code page 437 a-umlaut
  EXPECT_EQ(Check(1, 31000, 32000).Text, "Range mismatch with partition M\xC3\xA4rz");
}

}  // namespace
}  // namespace veldor

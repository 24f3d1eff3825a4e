// The listing of veldor --list and --json, made from the state that start-up leaves.
#include "app/disk_listing.h"

#include <gtest/gtest.h>

#include "app/json_text.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/change_images.h"
#include "tests/support/track_zero_write.h"
#include "trackzero/manager_image.h"

namespace veldor::testing {
namespace {

// An image file of 10080 sectors with no geometry notice. The listing takes these facts as given,
// next to the state read from track 0.
const TDiskFacts kFacts{"disk.img", 10 * 16 * 63, false, TGeometrySource::Entries, ""};

TPartitionEntry Active(TPartitionEntry e) {
  // The entry is a copy, so the caller's stays as it was. 80h is the active mark, which the JSON
  // shows as "bootable": true.
  e.BootIndicator = 0x80;
  return e;
}

class DiskListing : public ::testing::Test {
 protected:
  TTrackZeroDisk disk;
};

TEST_F(DiskListing, TextOfAnInstalledDiskShowsTheOptionsAndTheMainWindowLines) {
  // 8Eh is Ä in code page 437.
  disk.Install({{CylinderEntry(0x06, 0, 4), "DOS \x8E"}, {CylinderEntry(0x83, 5, 9), "Linux"}},
               {CylinderEntry(0x0C, 5, 9), Active(CylinderEntry(0x06, 0, 4))});
  TStartedState s{disk.Disk()};
  // The default entry counts from 0 here and from 1 in the listing: 1 is shown as entry 2, Linux.
  s.State.Tables.SetOptions(1, true, 15);
  // 5160960 bytes are 4.9 MB of 1048576 bytes, cut to 4. Cylinders 5 to 9 are 5 * 16 * 63 = 5040
  // sectors, or 2520 KB. Cylinders 0 to 4 lack the 63 sectors of the first track, which leaves
  // 4977 sectors, and the half KB is cut to give 2488.
  EXPECT_EQ(ListingText(kFacts, s.State),
            "Disk:          disk.img\n"
            "Size:          4 MB, 5160960 bytes, 10080 sectors\n"
            "Geometry:      10 cylinders, 16 heads, 63 sectors per track (from the partition "
            "entries)\n"
            "Boot manager:  installed\n"
            "Autoboot time: 15 seconds\n"
            "Default entry: 2 (Linux)\n"
            "Thruboot:      on\n"
            "\n"
            "Primary partitiontable\n"
            "      2488 KB BIGDOS AS DOS Ä\n"
            "      2520 KB Linux AS Linux\n"
            "\n"
            "Boottable\n"
            "      2520 KB FAT32 LBA\n"
            "      2488 KB BIGDOS\n"
            "         0 KB unused\n"
            "         0 KB unused\n");
}

// The boot manager boots through on 01h alone; any other byte is off in the listing too.
TEST_F(DiskListing, ThrubootIsOnOnlyWhereTheBootManagerBootsThrough) {
  disk.Install({{CylinderEntry(0x06, 0, 4), "DOS"}}, {});
  for (const auto& [flag, on] : {std::pair<uint8_t, bool>{0x00, false},
                                 {0x01, true},
                                 {0x02, false},
                                 {0x03, false},
                                 {0xFF, false}}) {
    // Converted to int because a uint8_t would be traced as a character and not as a number.
    SCOPED_TRACE(int{flag});
    TStartedState s{disk.Disk()};
    // The flag is set in the images in memory, and a new state is started for each value, so the
    // disk stays as Install left it.
    testing::ChangeImages(s.State.Tables, [flag](TMasterBoot&, TManagerImage& mi) {
      mi.Bytes[mgr_offset::kThruboot] = flag;
    });
    EXPECT_NE(
        ListingText(kFacts, s.State).find(on ? "Thruboot:      on\n" : "Thruboot:      off\n"),
        std::string::npos);
    // Both forms are checked against the same expected value, so text and JSON cannot drift apart
    // on what counts as on.
    EXPECT_NE(ListingJson(kFacts, s.State).find(on ? "\"thruboot\": true" : "\"thruboot\": false"),
              std::string::npos);
  }
}

TEST_F(DiskListing, TextOfAPlainDiskHasNoOptionsAndAnEmptyUpperList) {
  // Type 9Fh has no name in the program, which brings out the UNKNOWN TYPE text with the number.
  // Cylinders 1 and 2 are 2016 sectors, or 1008 KB.
  disk.Plain({CylinderEntry(0x9F, 1, 2)});
  TStartedState s{disk.Disk()};
  const TDiskFacts facts{"/dev/sdz", 10 * 16 * 63, true, TGeometrySource::Given, ""};
  EXPECT_EQ(ListingText(facts, s.State),
            "Disk:          /dev/sdz (block device)\n"
            "Size:          4 MB, 5160960 bytes, 10080 sectors\n"
            "Geometry:      10 cylinders, 16 heads, 63 sectors per track (given with "
            "--geometry)\n"
            "Boot manager:  not installed\n"
            "\n"
            "Primary partitiontable\n"
            "(no entries: the boot manager is not installed)\n"
            "\n"
            "Boottable\n"
            "      1008 KB UNKNOWN TYPE 9Fh\n"
            "         0 KB unused\n"
            "         0 KB unused\n"
            "         0 KB unused\n");
}

TEST_F(DiskListing, AGeometryNoticeFollowsTheGeometry) {
  disk.Plain({});
  TStartedState s{disk.Disk()};
  // A notice gets a bracketed line of its own in the text and a member after "source" in the JSON.
  // With an empty notice, as in the other tests, neither appears.
  const TDiskFacts facts{"d.vhd", 10 * 16 * 63, false, TGeometrySource::Footer, "cut to 10"};
  const std::string text = ListingText(facts, s.State);
  EXPECT_NE(text.find("63 sectors per track (from the VHD footer)\n               (cut to 10)\n"),
            std::string::npos)
      << text;
  const std::string json = ListingJson(facts, s.State);
  EXPECT_NE(json.find("      \"source\": \"footer\",\n      \"notice\": \"cut to 10\"\n"),
            std::string::npos)
      << json;
}

TEST_F(DiskListing, ADefaultEntryBeyondTheEntriesIsSaidSo) {
  disk.Install({{CylinderEntry(0x06, 0, 4), "DOS"}}, {});
  TStartedState s{disk.Disk()};
  testing::ChangeImages(s.State.Tables,
                        [](TMasterBoot&, TManagerImage& mi) { SetDefaultEntry(mi, 11); });
  const std::string text = ListingText(kFacts, s.State);
  EXPECT_NE(text.find("Default entry: 12 (no such entry)\n"), std::string::npos) << text;
}

TEST_F(DiskListing, AnInstalledDiskWithoutEntriesSaysSo) {
  disk.Install({}, {});
  TStartedState s{disk.Disk()};
  const std::string text = ListingText(kFacts, s.State);
  // The wording differs from that of a disk without the boot manager, so a reader can tell an
  // empty menu from a missing one.
  EXPECT_NE(text.find("Primary partitiontable\n(no entries)\n\nBoottable\n"), std::string::npos)
      << text;
}

TEST_F(DiskListing, JsonHoldsTheSameInFieldsOfItsOwn) {
  disk.Install({{CylinderEntry(0x07, 1, 4), "Win \"7\""}},
               {Active(CylinderEntry(0x07, 1, 4)), CylinderEntry(0x83, 5, 9)});
  TStartedState s{disk.Disk()};
  const TDiskFacts facts{"disk.img", 10 * 16 * 63, false, TGeometrySource::Size, ""};
  // Sizes are in sectors while "line" shows KB: 4032 sectors are 2016 KB. The range includes its
  // end, 1008 + 4032 - 1 = 5039. Unused slots are listed with size 0 but without start, end or CHS
  // members. The test sets no options, so 60, 1 and false are what the fixture's Install leaves.
  EXPECT_EQ(ListingJson(facts, s.State), R"({
  "disk": {
    "device": "disk.img",
    "blockdevice": false,
    "unit": "sectors",
    "sectorsize": 512,
    "size": 10080,
    "geometry": {
      "cylinders": 10,
      "heads": 16,
      "sectors": 63,
      "source": "size"
    }
  },
  "bootmanager": {
    "installed": true,
    "autoboot": 60,
    "defaultentry": 1,
    "thruboot": false
  },
  "trackzero": {
    "halfwritten": false
  },
  "overlaps": [],
  "primarytable": [
    {
      "slot": 1,
      "line": "      2016 KB HPFS/NTFS AS Win \"7\"",
      "name": "Win \"7\"",
      "type": "07",
      "typename": "HPFS/NTFS",
      "size": 4032,
      "start": 1008,
      "end": 5039,
      "startchs": [1, 0, 1],
      "endchs": [4, 15, 63]
    }
  ],
  "boottable": [
    {
      "slot": 1,
      "line": "      2016 KB HPFS/NTFS",
      "bootable": true,
      "type": "07",
      "typename": "HPFS/NTFS",
      "size": 4032,
      "start": 1008,
      "end": 5039,
      "startchs": [1, 0, 1],
      "endchs": [4, 15, 63]
    },
    {
      "slot": 2,
      "line": "      2520 KB Linux",
      "bootable": false,
      "type": "83",
      "typename": "Linux",
      "size": 5040,
      "start": 5040,
      "end": 10079,
      "startchs": [5, 0, 1],
      "endchs": [9, 15, 63]
    },
    {
      "slot": 3,
      "line": "         0 KB unused",
      "bootable": false,
      "type": "00",
      "typename": "unused",
      "size": 0
    },
    {
      "slot": 4,
      "line": "         0 KB unused",
      "bootable": false,
      "type": "00",
      "typename": "unused",
      "size": 0
    }
  ]
}
)");
}

TEST_F(DiskListing, JsonOfAPlainDiskHasNoOptionsAndAnEmptyPrimaryTable) {
  disk.Plain({});
  TStartedState s{disk.Disk()};
  const std::string json = ListingJson(kFacts, s.State);
  // With the boot manager missing, its object holds "installed" and nothing else, and the empty
  // arrays stay on one line.
  EXPECT_NE(json.find("  \"bootmanager\": {\n    \"installed\": false\n  },\n"
                      "  \"trackzero\": {\n    \"halfwritten\": false\n  },\n"
                      "  \"overlaps\": [],\n"
                      "  \"primarytable\": [],\n"),
            std::string::npos)
      << json;
  // Searches the whole text, so the option must not turn up under another object either.
  EXPECT_EQ(json.find("autoboot"), std::string::npos);
}

// A Save that removed the first of two entries, stopped before its write of sector 1.
TEST_F(DiskListing, AHalfWrittenTrackZeroIsSaidInBothForms) {
  disk.Install({{kDos, "DOS"}, {kNt, "NT"}}, {});
  {
    TStartedState s{disk.Disk()};
    EXPECT_FALSE(ListsHalfWrittenTrackZero(s.State));
    TMasterBoot mb = s.State.Tables.MasterBoot();
    TManagerImage mi = s.State.Tables.Manager();
    RemovePrimaryEntry(mb, mi, 1);
    // Sectors 2 to 5 are four writes and come before sector 1. Stopping after four leaves the new
    // manager, with one entry, beside the old sector 1.
    disk.Disk().CrashAfterSectorWrites(4);
    EXPECT_FALSE(WriteTrackZero(disk.Disk(), mb, mi).Ok());
    // Ends the simulated crash, so that the disk answers again when the next state is started on
    // it.
    disk.Disk().CrashAfterSectorWrites(-1);
  }
  // A new state is needed because the finding is made when track 0 is read; the one above was read
  // before the broken write.
  TStartedState s{disk.Disk()};
  EXPECT_TRUE(ListsHalfWrittenTrackZero(s.State));
  const std::string text = ListingText(kFacts, s.State);
  EXPECT_NE(text.find("Boot manager:  installed\n"
                      "Track 0:       half-written, as a program stopped between its writes "
                      "leaves it: sectors 2 to 5 hold the boot manager of the last write, but "
                      "sector 1 does not hold the loader and partition tables written with it; "
                      "veldor started on the disk offers to write it whole\n"),
            std::string::npos)
      << text;
  const std::string json = ListingJson(kFacts, s.State);
  EXPECT_NE(json.find("  \"trackzero\": {\n    \"halfwritten\": true,\n"
                      "    \"completable\": true,\n    \"finding\": \"half-written, as a program "
                      "stopped between its writes leaves it: sectors 2 to 5 hold the boot "
                      "manager"),
            std::string::npos)
      << json;
}

TEST_F(DiskListing, AnotherProgramsSectorOneIsSaidButIsNoHalfWrite) {
  disk.Install({{kDos, "DOS"}}, {kNt});
  {
    TStartedState s{disk.Disk()};
    // A complete write first, since the finding compares sector 1 with what veldor last wrote. The
    // contents are the ones just read.
    ASSERT_TRUE(
        WriteTrackZero(disk.Disk(), s.State.Tables.MasterBoot(), s.State.Tables.Manager()).Ok());
  }
  TMasterBoot other = disk.OnDiskMasterBoot();
  // 440 bytes are the boot code up to the disk identifier. The identifier, the partition table,
  // the signature and sectors 2 to 5 stay, as when another program installs its own boot code.
  std::fill_n(other.Bytes.begin(), 440, uint8_t{0});
  disk.Put(other, disk.OnDiskManager());
  TStartedState s{disk.Disk()};
  EXPECT_FALSE(ListsHalfWrittenTrackZero(s.State));
  const std::string text = ListingText(kFacts, s.State);
  EXPECT_NE(text.find("Track 0:       sector 1 was changed by another program after veldor "
                      "last wrote track 0: "),
            std::string::npos)
      << text;
  const std::string json = ListingJson(kFacts, s.State);
  // The two findings exclude each other here: a foreign sector 1 is reported under a member of its
  // own and must not be taken for an interrupted write.
  EXPECT_NE(json.find("    \"halfwritten\": false,\n    \"changedbyanotherprogram\": true,\n"),
            std::string::npos)
      << json;
}

TEST(ShownLine, DropsTrailingBlanksOnly) {
  EXPECT_EQ(ShownLine("      1008 KB BIGDOS AS Hi!1"), "      1008 KB BIGDOS AS Hi!1");
  // A line with an empty name ends in a blank after AS, and that blank is dropped. The leading
  // blanks stay, as they line up the sizes.
  EXPECT_EQ(ShownLine("      1008 KB BIGDOS AS "), "      1008 KB BIGDOS AS");
  EXPECT_EQ(ShownLine("  a  b  "), "  a  b");
}

TEST(GeometrySourceText, NamesEachSource) {
  EXPECT_EQ(GeometrySourceText(TGeometrySource::Given), "given with --geometry");
  EXPECT_EQ(GeometrySourceText(TGeometrySource::Footer), "from the VHD footer");
  EXPECT_EQ(GeometrySourceText(TGeometrySource::Entries), "from the partition entries");
  EXPECT_EQ(GeometrySourceText(TGeometrySource::Size), "from the size of the disk");
}

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsUtf8) {
  struct TCase {
    std::string Text;
    std::string Json;
  };
  // The explicit lengths keep the NUL in the string, where a plain literal would end. 7Fh is
  // escaped as well, although JSON does not ask for it. Valid UTF-8 passes through unchanged,
  // while a stray or cut-off byte becomes U+FFFD, the bytes EF BF BD.
  for (const TCase& c : {TCase{"plain", "\"plain\""}, TCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
                         TCase{"tab\there\nnew", "\"tab\\there\\nnew\""},
                         TCase{std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001F\\u007F\""},
                         TCase{std::string("nul\0", 4), "\"nul\\u0000\""},
                         TCase{"\xC3\x84\xE2\x95\x90", "\"\xC3\x84\xE2\x95\x90\""},
                         // Not UTF-8: a lone continuation byte and a cut-off sequence.
                         TCase{"a\x80z\xC3", "\"a\xEF\xBF\xBDz\xEF\xBF\xBD\""}}) {
    SCOPED_TRACE(c.Json);
    EXPECT_EQ(JsonString(c.Text), c.Json);
  }
}

TEST(JsonWriter, NestsObjectsAndArraysWithCommasInPlace) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("a").Number(-1);
  json.Key("b").BeginArray().Bool(true).BeginObject().EndObject().EndArray();
  // The true puts the array on one line, the form the listing has for its CHS triples. Without it,
  // each element gets its own indented line, as in "b".
  json.Key("c").BeginArray(true).Number(1).Number(2).EndArray();
  json.Key("d").BeginArray().EndArray();
  json.EndObject();
  // Empty objects and arrays close with no line break inside, and closing the outermost object
  // adds the final newline.
  EXPECT_EQ(json.Text(),
            "{\n  \"a\": -1,\n  \"b\": [\n    true,\n    {}\n  ],\n  \"c\": [1, 2],\n"
            "  \"d\": []\n}\n");
}

}  // namespace
}  // namespace veldor::testing

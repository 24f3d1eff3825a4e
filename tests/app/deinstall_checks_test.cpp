// Deinstall's look at the saved boot sector before it writes it back: the boot manager's own
// loader is refused, any other sector is shown beside the disk's tables with the partitions that
// would leave every table, and only Yes writes it.
#include "app/deinstall_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/deinstall.h"
#include "tests/app/track_zero_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_dir.h"

namespace veldor::testing {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The boot sector an Install saved: other boot code, the partitions in the boot table.
TMasterBoot SavedBootSector(const std::vector<TPartitionEntry>& boot, uint32_t identifier) {
  TMasterBoot mb;
  // The boot code becomes a run of the bytes 33h to 37h, which holds no text of the boot manager,
  // so HoldsOwnLoader has nothing to recognise.
  for (size_t i = 0; i < mbr_offset::kDiskIdentifier; ++i)
    mb.Bytes[i] = static_cast<uint8_t>(0x33 + i % 5);
  // Boot slots count from 1, so boot[0] goes to slot 1. Slots without an entry keep what a new
  // TMasterBoot holds.
  for (size_t d = 0; d < boot.size(); ++d) mb.SetBootSlot(static_cast<int>(d) + 1, boot[d]);
  // Lowest byte first: 12345678h is stored as 78 56 34 12, the same bytes the fixture puts on its
  // disk.
  for (int i = 0; i < 4; ++i)
    mb.Bytes[mbr_offset::kDiskIdentifier + size_t(i)] = uint8_t(identifier >> (8 * i));
  // The boot signature fills the last two of the 512 bytes. Deinstall turns a sector without it
  // away as not valid.
  mb.Bytes[0x1FE] = 0x55;
  mb.Bytes[0x1FF] = 0xAA;
  return mb;
}

class DeinstallChecks : public ::testing::Test {
 protected:
  // Installed with DOS and Linux in the menu and an extended partition in the boot table; the
  // disk identifier 12345678h.
  DeinstallChecks() {
    dir_ = MakeTestDir("veldor-deinstall-checks");
    disk.Install({{kDos, "DOS"}, {kOther, "Linux"}}, {kExtended});
    // The identifier is patched into the sector that Install has already laid out, and the manager
    // sectors are put back unchanged. Saved sectors made with 12345678h therefore count as coming
    // from this disk.
    TMasterBoot mb = disk.OnDiskMasterBoot();
    mb.Bytes[mbr_offset::kDiskIdentifier] = 0x78;
    mb.Bytes[mbr_offset::kDiskIdentifier + 1] = 0x56;
    mb.Bytes[mbr_offset::kDiskIdentifier + 2] = 0x34;
    mb.Bytes[mbr_offset::kDiskIdentifier + 3] = 0x12;
    disk.Put(mb, disk.OnDiskManager());
  }
  ~DeinstallChecks() override { RemoveTestDir(dir_); }

  std::string File(const TMasterBoot& mb) {
    const std::string path = (dir_ / "BOOTSECT.ORG").string();
    // The temporary stream is closed at the end of the statement, so the bytes are in place when
    // the path is returned. A second call overwrites the same name, so use one sector before
    // making the next.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mb.Bytes.data()), 512);
    return path;
  }

  TTrackZeroDisk disk;
  TScriptedPrompts prompts;
  std::filesystem::path dir_;
};

TEST_F(DeinstallChecks, TheBootManagersOwnLoaderIsRefusedAndNothingIsWritten) {
  TMasterBoot earlier = SavedBootSector({kDos}, 0x12345678);
  const std::string message = "Boot-Manager kann nicht geladen werden!";
  // The message at 80h is what makes this sector a loader; the code around it is the same filler
  // that the last check of this test accepts.
  std::copy(message.begin(), message.end(), earlier.Bytes.begin() + 0x80);
  struct TCase {
    const char* What;
    TMasterBoot Sector;
  };
  for (const TCase& c : {TCase{"the disk's own sector 1", disk.OnDiskMasterBoot()},
                         TCase{"an earlier release's loader", earlier}}) {
    SCOPED_TRACE(c.What);
    EXPECT_TRUE(HoldsOwnLoader(c.Sector));
    TStartedState s{disk.Disk()};
    const std::vector<uint8_t> before = disk.TrackZeroBytes();
    TScriptedPrompts p;
    // Yes passes the first question and Ok closes the refusal. The question about writing must not
    // come up, hence exactly two messages.
    p.MessageAnswers = {TAnswer::Yes, TAnswer::Ok};
    const std::string name = File(c.Sector);
    p.FileAnswers = {name};
    EXPECT_FALSE(Deinstall(s.State, p));
    ASSERT_EQ(p.Messages.size(), 2u);
    EXPECT_EQ(p.Messages[1].Kind, TMessageKind::Error);
    EXPECT_EQ(p.Messages[1].Text, OwnLoaderRefusalText(name));
    EXPECT_TRUE(Contains(p.Messages[1].Text, "holds the boot manager's own loader"));
    EXPECT_EQ(disk.TrackZeroBytes(), before);
  }
  // The counterpart: the same filler without the message is not taken for a loader.
  EXPECT_FALSE(HoldsOwnLoader(SavedBootSector({kDos}, 1)));
}

TEST_F(DeinstallChecks, TheSavedTableIsShownBesideTheDisksAndWhatLeavesIsNamed) {
  // Saved before Linux was made: only DOS and the extended partition.
  TStartedState s{disk.Disk()};
  const TMasterBoot saved = SavedBootSector({kDos, kExtended}, 0x12345678);
  // The extended partition is in the saved table and so is not named. Linux is in the boot menu
  // alone, and its 8063 - 6048 + 1 = 2016 sectors are missing from the saved table.
  EXPECT_EQ(PartitionsLeavingEveryTable(s.State, saved),
            std::vector<std::string>{"primary entry 2 \"Linux\" (Linux, sectors 6048 to 8063)"});
  const std::string text = SavedSectorOverview(s.State, "A.ORG", saved);
  // The columns pair slot with slot, not partition with partition: EXTENDED stands in slot 2 of
  // the saved table and in slot 1 of the disk's.
  EXPECT_EQ(text,
            "A.ORG holds this boot table, beside the disk's boot table now:\n"
            "   saved                  now\n"
            "1  BIGDOS 1480 KB         EXTENDED 1008 KB\n"
            "2  EXTENDED 1008 KB       unused\n"
            "3  unused                 unused\n"
            "4  unused                 unused\n"
            "The boot menu holds 2 entries.\n"
            "Not in the saved boot table, and so in no table afterwards: primary entry 2 "
            "\"Linux\" (Linux, sectors 6048 to 8063). Their data stays on the disk, but nothing "
            "starts or shows them.\n");
  // Everything there, but from another disk.
  const TMasterBoot other = SavedBootSector({kDos, kOther, kExtended}, 0xCAFE0001);
  // With the three partitions present nothing leaves, so the foreign identifier is the one thing
  // left to point out.
  EXPECT_TRUE(PartitionsLeavingEveryTable(s.State, other).empty());
  const std::string otherText = SavedSectorOverview(s.State, "B.ORG", other);
  EXPECT_TRUE(Contains(otherText, "Its disk identifier CAFE0001 is not this disk's (12345678)"))
      << otherText;
  EXPECT_TRUE(Contains(otherText, "Every partition of the disk's tables is in the saved boot"))
      << otherText;
}

TEST_F(DeinstallChecks, NoKeepsTheDiskAndYesWritesTheShownSector) {
  // DOS alone is saved, so both Linux from the menu and the extended partition from the boot table
  // leave. That makes the question a warning.
  const TMasterBoot saved = SavedBootSector({kDos}, 0x12345678);
  const std::string name = File(saved);
  {
    // The inner block ends this state before a new one is started on the same, still unchanged
    // disk for the Yes run.
    TStartedState s{disk.Disk()};
    const std::vector<uint8_t> before = disk.TrackZeroBytes();
    prompts.MessageAnswers = {TAnswer::Yes, TAnswer::No};
    prompts.FileAnswers = {name};
    EXPECT_FALSE(Deinstall(s.State, prompts));
    ASSERT_EQ(prompts.Messages.size(), 2u);
    const auto& q = prompts.Messages[1];
    EXPECT_EQ(q.Kind, TMessageKind::Warning) << "partitions leave every table";
    EXPECT_EQ(q.Buttons, TButtons::YesNoCancel);
    EXPECT_TRUE(Contains(q.Text, "primary entry 2 \"Linux\"")) << q.Text;
    EXPECT_TRUE(Contains(q.Text, "boot-table slot 1 (EXTENDED, sectors 8064 to 10079)")) << q.Text;
    EXPECT_TRUE(q.Text.ends_with("\nClick \"YES\" to write bootsector!")) << q.Text;
    EXPECT_EQ(disk.TrackZeroBytes(), before);
  }
  TStartedState s{disk.Disk()};
  TScriptedPrompts yes;
  yes.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  yes.FileAnswers = {name};
  EXPECT_TRUE(Deinstall(s.State, yes));
  // The whole sector is compared, so boot code, identifier, table and signature must arrive
  // exactly as saved.
  EXPECT_EQ(disk.OnDiskMasterBoot(), saved);
}

}  // namespace
}  // namespace veldor::testing

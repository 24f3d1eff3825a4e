/*
 * Runs Deinstall on a fault disk with scripted answers and checks both the messages and the
 * sectors left behind. The fixture fills the first five sectors with a known pattern, copies them
 * to before_ and ties the program state to the disk; a test then queues answers, puts a boot
 * sector in its own directory and calls Deinstall. A full run writes sector 5, sector 1 and then
 * sectors 2 to 5. Other tests stop it at a question, a bad file or a failing write, and the last
 * ones put FIFOs and links at the chosen name.
 */
#include "app/deinstall.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "tests/support/change_images.h"
#include "tests/support/fault_disk.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_dir.h"
#include "trackzero/pairing_record.h"

namespace veldor {
namespace {

using testing::TFaultDisk;
using testing::TScriptedPrompts;
using TOp = TFaultDisk::TOp;

// Highest cylinder and head, counted from 0, and sectors per track. The disk made below therefore
// has 10 * 16 * 63 = 10080 sectors.
const TDriveGeometry kGeometry{9, 15, 63};

std::vector<uint8_t> SavedSector(size_t size, uint8_t b510 = 0x55, uint8_t b511 = 0xAA) {
  std::vector<uint8_t> bytes(size);
  // Neighbouring bytes differ (1, 14, 27, ...), so a sector copied from a shifted position would
  // not compare equal.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  // Below 512 bytes there is no room for the signature, and writing it would run past the vector.
  // In longer files it still sits at 510 and 511, the end of the first sector.
  if (size > 511) {
    bytes[510] = b510;
    bytes[511] = b511;
  }
  return bytes;
}

// An installed-looking track 0 on the disk, and the state read from it.
class DeinstallTest : public ::testing::Test {
 protected:
  DeinstallTest() : disk_(kGeometry, 10 * 16 * 63) {
    dir_ = testing::MakeTestDir("veldor-deinstall");
    // The filler runs from C0h to C6h and is never zero, so an untouched sector cannot pass for a
    // cleared one.
    for (size_t i = 0; i < 5 * kSectorSize; ++i)
      disk_.Data()[i] = static_cast<uint8_t>(0xC0 + i % 7);
    disk_.Sector(1)[0] = 0xB8;
    disk_.Sector(1)[1] = 0x03;
    // Taken after the last change to the disk's bytes, so that before_ is exactly what Deinstall
    // finds.
    before_.assign(disk_.Data().begin(), disk_.Data().begin() + 5 * kSectorSize);
    state_.TrackZero = TTrackZeroWriter(disk_);
    state_.Geometry = kGeometry;
    state_.Installed = true;
    // The images in memory are made to differ from the disk, with 11h against B8h in the first
    // byte of sector 1. A Deinstall that wrote these images back would not get past the sector
    // comparisons.
    testing::ChangeImages(state_.Tables, [](TMasterBoot& mb, TManagerImage& mi) {
      mb.Bytes[0] = 0x11;
      mi.Bytes[0] = 0xB8;
    });
  }
  ~DeinstallTest() override { testing::RemoveTestDir(dir_); }

  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    // The same name is used for each call, so a later file replaces the earlier one.
    const std::string path = (dir_ / "BOOTSECT.ORG").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The first sector counts from 0 here, unlike the sector numbers in messages and in
  // FailTrackZero: (0, 1) is sector 1 and (4, 1) is sector 5.
  std::vector<uint8_t> DiskSectors(uint64_t first, uint64_t count) {
    return {disk_.Data().begin() + static_cast<std::ptrdiff_t>(first * kSectorSize),
            disk_.Data().begin() + static_cast<std::ptrdiff_t>((first + count) * kSectorSize)};
  }

  // Sector 5 as before up to the unused bytes, where the record of the deinstall now lies.
  void ExpectSector5AnnouncesTheRemoval() {
    const std::vector<uint8_t> s5 = DiskSectors(4, 1);
    // The first 16h bytes must be untouched; sector 5 begins at 4 * 512 = 2048 in before_.
    EXPECT_TRUE(std::equal(s5.begin(), s5.begin() + 0x16, before_.begin() + 2048));
    TManagerImage mi;
    // The manager image begins with sector 2, so sector 5 lies at 3 * 512 = 1536 in it. The rest
    // of the image stays as constructed, which means the record has to be found from sector 5
    // alone.
    std::copy(s5.begin(), s5.end(), mi.Bytes.begin() + 1536);
    const auto rec = ReadPairingRecord(mi);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->Kind, TRecordKind::Removal);
  }

  TFaultDisk disk_;
  TProgramState state_;
  TScriptedPrompts prompts_;
  std::filesystem::path dir_;
  std::vector<uint8_t> before_;
};

TEST_F(DeinstallTest, ValidFileRestoresSectorOneAndClearsTheManager) {
  const std::vector<uint8_t> file = SavedSector(700);  // bytes after the first 512 are ignored
  // Copies from before the run: Deinstall changes the disk, but the tables in memory must be the
  // same afterwards.
  const TMasterBoot mb = state_.Tables.MasterBoot();
  const TManagerImage mi = state_.Tables.Manager();
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts_.FileAnswers = {WriteFile(file)};
  int hookCalls = 0;
  // Counts its calls to show that the hook runs once for the whole deinstall and not once per
  // sector. The empty string it returns leaves the closing message as expected below.
  state_.AfterTrackZeroWritten = [&] {
    ++hookCalls;
    return std::string();
  };

  EXPECT_TRUE(Deinstall(state_, prompts_));

  EXPECT_EQ(DiskSectors(0, 1), std::vector<uint8_t>(file.begin(), file.begin() + 512));
  EXPECT_EQ(DiskSectors(1, 4), std::vector<uint8_t>(4 * kSectorSize, 0));
  EXPECT_EQ(prompts_.FileTitles, (std::vector<std::string>{"Enter name of saved bootsector"}));
  EXPECT_EQ(prompts_.FileProposals, (std::vector<std::string>{"A:\\BOOTSECT.ORG"}));
  ASSERT_EQ(prompts_.Messages.size(), 3u);
  EXPECT_EQ(prompts_.Messages[0].Text, "Deinstalling VELDOR? Are You SURE?");
  EXPECT_EQ(prompts_.Messages[0].Kind, TMessageKind::Warning);
  EXPECT_EQ(prompts_.Messages[0].Buttons, TButtons::YesNoCancel);
  // The question shows the saved sector first; the question itself comes last.
  EXPECT_TRUE(prompts_.Messages[1].Text.ends_with("\nClick \"YES\" to write bootsector!"))
      << prompts_.Messages[1].Text;
  EXPECT_EQ(prompts_.Messages[1].Kind, TMessageKind::Confirmation);
  EXPECT_EQ(prompts_.Messages[1].Buttons, TButtons::YesNoCancel);
  EXPECT_EQ(prompts_.Messages[2].Text, "VELDOR deinstall! Please reboot!");
  EXPECT_EQ(prompts_.Messages[2].Kind, TMessageKind::Information);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(state_.Tables.MasterBoot(), mb);
  EXPECT_EQ(state_.Tables.Manager(), mi);
  // Sector 5 announces the deinstall, then sector 1, then sectors 2 to 5 one at a time.
  std::vector<uint8_t> order;
  // Attempts also holds reads, which are passed over here.
  for (const auto& a : disk_.Attempts())
    if (a.Op == TOp::Write) order.push_back(a.SectorByte);
  // Sector 5 is written twice, first with the announcement and at the end with zeros. Clearing it
  // last keeps the announcement on the disk while sectors 1 to 4 change, which the failure tests
  // below rely on.
  EXPECT_EQ(order, (std::vector<uint8_t>{5, 1, 2, 3, 4, 5}));
}

// One way to end Deinstall before it writes. The number of Answers counts too: a single answer
// means the run stopped at the first question, and the test derives the expected message kind from
// that.
struct TStopCase {
  const char* Name;
  std::vector<TAnswer> Answers;
  bool FileChosen;
  std::vector<uint8_t> File;  // empty: no file at the chosen name
  const char* LastMessage;
};
// Test names and failure messages show the case by its name.
void PrintTo(const TStopCase& c, std::ostream* os) {
  *os << c.Name;
}

const char kFirstQuestion[] = "Deinstalling VELDOR? Are You SURE?";
// Just the last line of the second question, which has the overview of the saved sector in front
// of it.
const char kSecondQuestion[] = "Click \"YES\" to write bootsector!";
const char kNotValid[] = "This is not a valid bootsector!";

// Joins the disk and prompts of DeinstallTest with the case parameter, so that the cases start
// from the same installed disk.
class DeinstallStopTest : public DeinstallTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(DeinstallStopTest, WritesNothing) {
  const TStopCase& c = GetParam();
  prompts_.MessageAnswers = {c.Answers.begin(), c.Answers.end()};
  // Cases that stop at the first question never reach the file dialog.
  if (c.FileChosen)
    prompts_.FileAnswers = {c.File.empty() ? (dir_ / "missing").string() : WriteFile(c.File)};
  EXPECT_FALSE(Deinstall(state_, prompts_));
  EXPECT_EQ(prompts_.FileTitles.size(), c.FileChosen ? 1u : 0u);
  // Attempts are counted and not just successful writes, so even the announcement in sector 5 must
  // not have been tried.
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
  EXPECT_EQ(DiskSectors(0, 5), before_);
  ASSERT_FALSE(prompts_.Messages.empty());
  // The overview in front of the second question depends on the file, so its end is compared; the
  // other messages are compared whole.
  if (std::string(c.LastMessage) == kSecondQuestion)
    EXPECT_TRUE(prompts_.Messages.back().Text.ends_with(std::string("\n") + kSecondQuestion))
        << prompts_.Messages.back().Text;
  else
    EXPECT_EQ(prompts_.Messages.back().Text, c.LastMessage);
  // The order of the tests matters. MissingFile and NoAtSecond both have two answers, so the
  // invalid-file text is looked at first and gives Error; after that, one answer means the first
  // question (Warning) and two the second (Confirmation).
  const TMessageKind kind = std::string(c.LastMessage) == kNotValid ? TMessageKind::Error
                            : c.Answers.size() == 1                 ? TMessageKind::Warning
                                                                    : TMessageKind::Confirmation;
  EXPECT_EQ(prompts_.Messages.back().Kind, kind);
}

// The file cases each miss validity in one way: no file, the signature bytes in the wrong order,
// or 511 bytes, one short of a sector. The last two cases have a valid file and are stopped by the
// answer alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeinstallStopTest,
    ::testing::Values(
        TStopCase{"NoAtFirst", {TAnswer::No}, false, {}, kFirstQuestion},
        TStopCase{"CancelAtFirst", {TAnswer::Cancel}, false, {}, kFirstQuestion},
        TStopCase{"MissingFile", {TAnswer::Yes, TAnswer::Ok}, true, {}, kNotValid},
        TStopCase{"SignatureSwapped",
                  {TAnswer::Yes, TAnswer::Ok},
                  true,
                  SavedSector(512, 0xAA, 0x55),
                  kNotValid},
        TStopCase{"ShortFile", {TAnswer::Yes, TAnswer::Ok}, true, SavedSector(511), kNotValid},
        TStopCase{
            "NoAtSecond", {TAnswer::Yes, TAnswer::No}, true, SavedSector(512), kSecondQuestion},
        TStopCase{"CancelAtSecond",
                  {TAnswer::Yes, TAnswer::Cancel},
                  true,
                  SavedSector(512),
                  kSecondQuestion}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(DeinstallTest, CancelledFileDialogStopsWithoutAMessage) {
  prompts_.MessageAnswers = {TAnswer::Yes};
  // An empty optional stands for a cancelled dialog. The single message is the first question, so
  // cancelling brings up no error.
  prompts_.FileAnswers = {std::nullopt};
  EXPECT_FALSE(Deinstall(state_, prompts_));
  EXPECT_EQ(prompts_.Messages.size(), 1u);
  EXPECT_EQ(disk_.CountAttempts(TOp::Write), 0);
}

TEST_F(DeinstallTest, FailedSectorOneLeavesTheBootManagerInPlace) {
  // Sector 5 is written before sector 1, so the announcement is already on the disk when this
  // write fails.
  disk_.FailTrackZero(TOp::Write, 1, kStatusWriteProtected);
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts_.FileAnswers = {WriteFile(SavedSector(512))};
  EXPECT_FALSE(Deinstall(state_, prompts_));
  // Only the announcement in the unused bytes of sector 5 went out; the boot manager is whole.
  EXPECT_EQ(DiskSectors(0, 4), std::vector<uint8_t>(before_.begin(), before_.begin() + 2048));
  ExpectSector5AnnouncesTheRemoval();
  const auto& m = prompts_.Messages.back();
  EXPECT_EQ(m.Kind, TMessageKind::Error);
  // The message must carry the status code of the failed write, 03h for write-protected.
  EXPECT_NE(m.Text.find("03h"), std::string::npos) << m.Text;
  for (const auto& a : disk_.Attempts())
    if (a.Op == TOp::Write) {
      // Sectors 2 to 4 must not even be tried: clearing them while the old loader is still in
      // sector 1 would leave a loader without its manager.
      EXPECT_TRUE(a.SectorByte == 1 || a.SectorByte == 5);
    }
}

TEST_F(DeinstallTest, FailedClearingIsReportedAndTheProgramGoesOn) {
  // By the time sector 3 fails, sectors 5, 1 and 2 have been written. That gives the mixed state
  // checked below: the saved sector in 1, zeros in 2, the old bytes in 3 and 4 and the
  // announcement in 5.
  disk_.FailTrackZero(TOp::Write, 3, kStatusControllerFailure);
  const std::vector<uint8_t> file = SavedSector(512);
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts_.FileAnswers = {WriteFile(file)};
  // The result is false although sector 1 already holds the saved boot sector, so false does not
  // mean an unchanged disk.
  EXPECT_FALSE(Deinstall(state_, prompts_));
  EXPECT_EQ(DiskSectors(0, 1), file);
  EXPECT_EQ(DiskSectors(1, 1), std::vector<uint8_t>(512, 0));
  EXPECT_EQ(DiskSectors(2, 1),
            std::vector<uint8_t>(before_.begin() + 1024, before_.begin() + 1536));
  EXPECT_EQ(DiskSectors(3, 1), std::vector<uint8_t>(before_.begin() + 1536, before_.begin() + 2048))
      << "nothing is written after the failed sector";
  ExpectSector5AnnouncesTheRemoval();
  const auto& m = prompts_.Messages.back();
  EXPECT_EQ(m.Kind, TMessageKind::Error);
  EXPECT_NE(m.Text.find("sector 3: 20h"), std::string::npos) << m.Text;
  // The error must not be followed or preceded by the message of success.
  for (const auto& msg : prompts_.Messages) EXPECT_NE(msg.Text, "VELDOR deinstall! Please reboot!");
}

}  // namespace
}  // namespace veldor

// --- Names that lead to something other than a regular file ------------------------------

namespace veldor {
namespace {

class DeinstallSpecialFileTest : public DeinstallTest {
 protected:
  // The same name that WriteFile uses, but here the test decides what lies there.
  std::string Path() const { return (dir_ / "BOOTSECT.ORG").string(); }
  // Runs Deinstall on another thread; nothing when it does not end within ten seconds.
  std::optional<bool> DeinstallWithin() {
    auto run = std::async(std::launch::async, [this] { return Deinstall(state_, prompts_); });
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    return run.get();
  }
};

// A FIFO once blocked veldor in open(), and Esc and Alt-X did nothing.
TEST_F(DeinstallSpecialFileTest, AFifoIsReadOnlyAfterYesAndNeverBlocks) {
  ASSERT_EQ(::mkfifo(Path().c_str(), 0644), 0);
  const std::string question = Path() +
                               " is a FIFO (named pipe), not a regular file. Read the saved boot "
                               "sector from it?";
  // A special file adds a question between the file dialog and the check of its contents. The No
  // here answers that question, so nothing is read.
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::No};
  prompts_.FileAnswers = {Path()};
  EXPECT_EQ(DeinstallWithin(), std::optional<bool>(false));
  ASSERT_EQ(prompts_.Messages.size(), 2u);
  EXPECT_EQ(prompts_.Messages[1].Text, question);
  EXPECT_EQ(prompts_.Messages[1].Kind, TMessageKind::Warning);

  // Yes, but nobody writes to it: the read ends and the file holds no boot sector.
  prompts_.Messages.clear();
  // Yes to the deinstall, Yes to reading the FIFO, Ok to the error. The messages of the first run
  // were cleared above, or the count of 3 would not hold.
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts_.FileAnswers = {Path()};
  EXPECT_EQ(DeinstallWithin(), std::optional<bool>(false)) << "Deinstall waits on the FIFO";
  ASSERT_EQ(prompts_.Messages.size(), 3u);
  EXPECT_EQ(prompts_.Messages[2].Text, "This is not a valid bootsector!");
  EXPECT_EQ(DiskSectors(0, 5), before_);
}

TEST_F(DeinstallSpecialFileTest, AFifoSomebodyWritesToGivesTheSector) {
  ASSERT_EQ(::mkfifo(Path().c_str(), 0644), 0);
  const std::vector<uint8_t> saved = SavedSector(512);
  // A writer that is there before Deinstall reads: the sector waits in the pipe.
  const int writer = ::open(Path().c_str(), O_RDWR);
  // On Linux, opening a FIFO with O_RDWR does not wait for the other end, while O_WRONLY would
  // block here until a reader came.
  ASSERT_GE(writer, 0);
  // 512 bytes fit in the pipe's buffer, so the write returns with nobody reading yet. The
  // descriptor stays open until Deinstall is done, because a FIFO loses its contents once no end
  // is open.
  ASSERT_EQ(::write(writer, saved.data(), 512), 512);
  // One answer more than for a regular file: the deinstall, reading the FIFO, writing the sector,
  // and the closing message.
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts_.FileAnswers = {Path()};
  EXPECT_EQ(DeinstallWithin(), std::optional<bool>(true));
  ::close(writer);
  EXPECT_EQ(DiskSectors(0, 1), saved);
  EXPECT_EQ(DiskSectors(1, 4), std::vector<uint8_t>(4 * kSectorSize, 0));
}

TEST_F(DeinstallSpecialFileTest, ALinkIsFollowedOnlyAfterYes) {
  const std::vector<uint8_t> saved = SavedSector(512);
  const std::string real = (dir_ / "saved.bin").string();
  std::ofstream(real, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), 512);
  // The target is relative to the link's directory, and the question shows it as stored in the
  // link, without the directory.
  ASSERT_EQ(::symlink("saved.bin", Path().c_str()), 0);
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Cancel};
  prompts_.FileAnswers = {Path()};
  EXPECT_FALSE(Deinstall(state_, prompts_));
  ASSERT_EQ(prompts_.Messages.size(), 2u);
  EXPECT_EQ(prompts_.Messages[1].Text,
            Path() +
                " is a symbolic link to saved.bin (a regular file), not a regular file. Read the "
                "saved boot sector from it?");
  EXPECT_EQ(DiskSectors(0, 5), before_);

  // The same link again, now confirmed: the second Yes follows the link and the third writes the
  // sector.
  prompts_.MessageAnswers = {TAnswer::Yes, TAnswer::Yes, TAnswer::Yes, TAnswer::Ok};
  prompts_.FileAnswers = {Path()};
  EXPECT_TRUE(Deinstall(state_, prompts_));
  EXPECT_EQ(DiskSectors(0, 1), saved);
}

TEST(ReadBootSectorFile, OnlyRegularFilesAndNoLinks) {
  const std::string dir = ::testing::TempDir();
  // The process id keeps test runs that share the temporary directory apart.
  const std::string file = dir + "/veldor-rbs-" + std::to_string(::getpid());
  const std::string link = file + ".link";
  const std::vector<uint8_t> saved = SavedSector(512);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), 512);
  ::symlink(file.c_str(), link.c_str());
  EXPECT_TRUE(ReadBootSectorFile(file));
  // The link leads to the file just accepted, so it is refused for being a link and not for its
  // contents. Asking whether to read such a name is left to Deinstall.
  EXPECT_FALSE(ReadBootSectorFile(link));
  EXPECT_FALSE(ReadBootSectorFile("/dev/zero"));
  ::unlink(link.c_str());
  ::unlink(file.c_str());
}

}  // namespace
}  // namespace veldor

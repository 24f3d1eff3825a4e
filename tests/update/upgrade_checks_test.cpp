// The checks of the upgrade before its first disk write: which files count as program files,
// the layout of the new template, files that are not regular files, and folders that would not
// let the rename or the delete happen. Every refusal leaves the disk and the files as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <sstream>

#include "tests/update/update_fixtures.h"
#include "tests/update/upgrade_fixture.h"
#include "trackzero/templates.h"
#include "update/program_identity.h"
#include "update/template_layout.h"
#include "update/upgrade.h"

namespace veldor {
namespace {

using testing::FillerBytes;
using testing::TMemoryFile;

// The parts are views. Vectors made in the call, such as Text("105"), live until the end of the
// full expression, and their bytes are copied into the result before that.
std::vector<uint8_t> Concat(std::initializer_list<std::span<const uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<uint8_t> Text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The marker without its last three characters, the release digits.
std::vector<uint8_t> MarkerStem() {
  // Cutting here lets a test put its own release behind the stem: "105" or "110" for other
  // releases, "1x0" or "16" for something that must not pass.
  const auto m = ManagerTemplateMarker();
  return std::vector<uint8_t>(m.begin(), m.end() - 3);
}

// These bytes must stand directly behind the release digits; the marker without them does not make
// a file a program.
const std::vector<uint8_t> kStart = {0xB8, 0x03, 0x00};

// The error number is dropped, as a failed read already shows in the result; ReadErrorIsReported
// calls IdentifyProgramFile itself to see it.
TProgramIdentity Identify(const std::vector<uint8_t>& bytes, size_t chunk = kIdentityChunk) {
  TMemoryFile file(bytes);
  int error = 0;
  return IdentifyProgramFile(file, error, chunk);
}

TEST(ProgramIdentity, ProgramsOfEveryReleaseAreRecognised) {
  EXPECT_EQ(Identify(testing::ProgramFileBytes(testing::TestTemplate())),
            TProgramIdentity::Program);
  EXPECT_EQ(Identify(testing::OldProgramFileBytes()), TProgramIdentity::Program);
  // The file ends right after the start bytes, so identification must not ask for a complete
  // template behind the marker.
  EXPECT_EQ(Identify(Concat({FillerBytes(70000, 3), MarkerStem(), Text("105"), kStart})),
            TProgramIdentity::Program);
}

TEST(ProgramIdentity, OtherFilesAreNotPrograms) {
  const auto bytes = [](std::initializer_list<std::span<const uint8_t>> parts) {
    return Concat(parts);
  };
  EXPECT_EQ(Identify(Text("important = yes\n")), TProgramIdentity::NotProgram);
  // An empty file counts as some other file, not as a read error.
  EXPECT_EQ(Identify({}), TProgramIdentity::NotProgram);
  // The marker text alone, or followed by other code, or with letters for the release.
  EXPECT_EQ(Identify(bytes({MarkerStem(), Text("160")})), TProgramIdentity::NotProgram);
  // EBh 3Ch 90h is the usual jump at the start of a boot sector. Marker and digits are right here,
  // so the start bytes alone decide.
  EXPECT_EQ(Identify(bytes({MarkerStem(), Text("160"), std::vector<uint8_t>{0xEB, 0x3C, 0x90}})),
            TProgramIdentity::NotProgram);
  EXPECT_EQ(Identify(bytes({MarkerStem(), Text("1x0"), kStart})), TProgramIdentity::NotProgram);
  // With one digit missing, B8h stands where the third digit belongs.
  EXPECT_EQ(Identify(bytes({MarkerStem(), Text("16"), kStart})), TProgramIdentity::NotProgram);
}

// A marker that is split between reads must still be found. With chunk 1 each byte arrives alone.
// With chunk 64, 63 bytes before leave one byte of the marker in the first chunk, 64 start it
// exactly on the border and 65 one byte past it. With chunk 34 and 30 bytes before, the first
// chunk holds four bytes of it.
TEST(ProgramIdentity, MarkerAcrossChunkBordersIsFound) {
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{34}, size_t{35}, size_t{64}}) {
    for (size_t before : {size_t{0}, size_t{30}, size_t{63}, size_t{64}, size_t{65}}) {
      const auto bytes = Concat({FillerBytes(before, 9), MarkerStem(), Text("110"), kStart});
      EXPECT_EQ(Identify(bytes, chunk), TProgramIdentity::Program) << chunk << " " << before;
    }
  }
}

// Offset 100 lies in the second chunk of 64 bytes, so the search has begun well when the failure
// comes; it must not end as NotProgram.
TEST(ProgramIdentity, ReadErrorIsReported) {
  TMemoryFile file(testing::OldProgramFileBytes());
  file.FailFrom = 100;
  int error = 0;
  EXPECT_EQ(IdentifyProgramFile(file, error, 64), TProgramIdentity::ReadError);
  EXPECT_EQ(error, EIO);
}

TEST(TemplateLayout, TheBuiltTemplateAndTheTestTemplateHaveIt) {
  // An empty string means that no problem was found.
  EXPECT_EQ(TemplateLayoutProblem(ManagerTemplate()), "");
  EXPECT_EQ(TemplateLayoutProblem(testing::TestTemplate()), "");
}

// One byte to damage in an otherwise good image. Offset counts from the start of the image, which
// is the first byte of sector 2; Says is a part of the expected message.
struct TLayoutFault {
  const char* Name;
  size_t Offset;
  uint8_t Value;
  const char* Says;
};

class TemplateLayoutFault : public ::testing::TestWithParam<TLayoutFault> {};

TEST_P(TemplateLayoutFault, IsNamed) {
  TManagerImage t = testing::TestTemplate();
  t.Bytes[GetParam().Offset] = GetParam().Value;
  // A fault that goes unnoticed gives an empty string, in which Says is not found either, so the
  // test fails then too.
  EXPECT_NE(TemplateLayoutProblem(t).find(GetParam().Says), std::string::npos)
      << TemplateLayoutProblem(t);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TemplateLayoutFault,
    ::testing::Values(TLayoutFault{"FirstInstruction", 2, 0x01, "B8h 03h 00h"},
                      TLayoutFault{"TopFrameCorner", 0x286, 0xBA, "obere Rahmen (286h)"},
                      TLayoutFault{"TopFrameMiddle", 0x286 + 20, 0xC4, "obere Rahmen"},
                      TLayoutFault{"TopFrameEnd", 0x286 + 47, 0x20, "obere Rahmen"},
                      TLayoutFault{"TitleCutShort", 0x2B6 + 10, 0x00, "feste Zeile 2 (2B6h)"},
                      TLayoutFault{"CountdownLine", 0x316 + 46, 0x20, "feste Zeile 4"},
                      TLayoutFault{"Separator", 0x346 + 1, 0xCD, "Trennlinie (346h)"},
                      TLayoutFault{"BottomFrame", 0x376 + 46, 0xBB, "untere Rahmen (376h)"},
                      TLayoutFault{"Record2", 0x3A6, 0xBA, "nicht leer, bei 3A6h"},
                      TLayoutFault{"Record13", 0x346 + 13 * 48 + 7, 0x41, "nicht leer"},
                      TLayoutFault{"EndMark", 0x5E6, 0xC8, "bei 5E6h"}),
    [](const auto& p) { return std::string(p.param.Name); });

// The upgrade refuses before anything is written; the fixture of the upgrade tests.
class UpgradeRefusal : public testing::TUpgradeFixture {
 protected:
  // The caller compares the old program file itself, because some tests point the path elsewhere.
  // A test that changes the disk must take trackBefore again before calling this.
  void ExpectRefusedUntouched(const std::string& says) {
    EXPECT_EQ(Run(), kExitFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Es wurde nichts verändert."), std::string::npos) << err.str();
    // Not even a read may have been tried, as the file checks come before the first transfer.
    // Run() does not clear the attempts, so a second call in the same test still covers the first
    // run.
    EXPECT_TRUE(disk.Attempts().empty());
    EXPECT_EQ(testing::TrackZero(disk), trackBefore);
    // A rename that fails is logged too, so an empty log shows that none was tried.
    EXPECT_TRUE(files.Log.empty());
    EXPECT_TRUE(testing::FileExists(paths.NewProgramFile));
    EXPECT_FALSE(testing::FileExists(paths.ProgramFile));
  }
};

// "update --disk IMG important.conf" once deleted the file, with or without a boot manager.
TEST_F(UpgradeRefusal, AFileThatIsNoProgramIsNotDeleted) {
  const std::vector<uint8_t> conf = Text("password = secret\n");
  paths.OldProgramFile = dir.File("important.conf");
  testing::WriteFileBytes(paths.OldProgramFile, conf);
  ExpectRefusedUntouched("\"" + paths.OldProgramFile + "\" ist keine VELDOR-Programmdatei");
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), conf);

  // Without a boot manager the upgrade leaves the disk alone but still renames and deletes, so the
  // check of the file must not depend on what sector 2 holds.
  disk.Data()[kSectorSize] = 0xEB;  // no boot manager installed
  trackBefore = testing::TrackZero(disk);
  ExpectRefusedUntouched("wird nicht gelöscht");
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), conf);
}

// Marker and first instruction, then garbage, ahead of a real template: nothing of it reaches
// sectors 2 to 5.
TEST_F(UpgradeRefusal, GarbageBehindTheMarkerIsNotWritten) {
  // With a check that agrees, so that the layout is what refuses it.
  TManagerImage junk;
  // 3 + 2045 = 2048 bytes fill the image, the four sectors 2 to 5.
  const std::vector<uint8_t> junkBytes = Concat({kStart, FillerBytes(2045, 0x5A)});
  std::copy(junkBytes.begin(), junkBytes.end(), junk.Bytes.begin());
  // The marker with the junk comes first and a good template later in the file. The upgrade must
  // refuse at the first one and not go on to the second.
  std::vector<uint8_t> garbage = Concat(
      {FillerBytes(3000, 0x11), ManagerTemplateMarker(), testing::CheckedTemplateBytes(junk)});
  const auto real = testing::ProgramFileBytes(ManagerTemplate(), 100, 100);
  garbage.insert(garbage.end(), real.begin(), real.end());
  testing::WriteFileBytes(paths.NewProgramFile, garbage);
  ExpectRefusedUntouched("Die Bootmanager-Vorlage in \"" + paths.NewProgramFile +
                         "\" ist beschädigt: der obere Rahmen (286h) fehlt");
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
}

// The template's code damaged, its layout and the rest of the file as they were: the check
// behind it refuses it.
TEST_F(UpgradeRefusal, ATemplateThatDisagreesWithItsCheckIsNotWritten) {
  std::vector<uint8_t> file = testing::ProgramFileBytes(ManagerTemplate(), 3000, 100);
  const size_t code = 3000 + kManagerTemplateMarkerSize;
  // Guards the offset worked out above: if the code did not begin there, the damage would land
  // elsewhere and the test would prove nothing.
  ASSERT_EQ(file[code], 0xB8);
  // The 48 bytes from 10h to 3Fh lie behind the start bytes and ahead of the first menu line at
  // 286h, so the layout check cannot see them.
  std::fill(file.begin() + code + 0x10, file.begin() + code + 0x40, 0x90);
  testing::WriteFileBytes(paths.NewProgramFile, file);
  ExpectRefusedUntouched(
      "Die Bootmanager-Vorlage in \"" + paths.NewProgramFile +
      "\" ist beschädigt: sie stimmt nicht mit ihrer Prüfsumme (CRC-32) überein");
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
}

struct TFolderFault {
  const char* Name;
  int TheFile;  // 0 old program, 1 new program, 2 program name
  int Error;
  const char* Says;
};

class UpgradeFolderFault : public UpgradeRefusal,
                           public ::testing::WithParamInterface<TFolderFault> {};

TEST_P(UpgradeFolderFault, IsRefusedBeforeAnyWrite) {
  // The parameters are made before a fixture exists and cannot hold its paths, so they carry an
  // index that is turned into a path here.
  const std::string* which[] = {&paths.OldProgramFile, &paths.NewProgramFile, &paths.ProgramFile};
  files.FolderError = GetParam().Error;
  // The three files share one directory here. Tying the error to one path shows that the folder of
  // each is looked at.
  files.FolderErrorFor = *which[GetParam().TheFile];
  ExpectRefusedUntouched(
      "Im Verzeichnis von \"" + files.FolderErrorFor +
      "\" können keine Dateien umbenannt oder gelöscht werden: " + GetParam().Says);
  EXPECT_EQ(testing::ReadFileBytes(paths.OldProgramFile), oldProgram);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UpgradeFolderFault,
    ::testing::Values(TFolderFault{"OldProgramsFolder", 0, EACCES, "Permission denied"},
                      TFolderFault{"NewProgramsFolder", 1, EROFS, "Read-only file system"},
                      TFolderFault{"ProgramNamesFolder", 2, EPERM, "Operation not permitted"}),
    [](const auto& p) { return std::string(p.param.Name); });

// The folder really is read-only: a file system mounted so. Before, sectors 2 to 5 were
// rewritten and only the rename failed.
TEST(UpgradeReadOnlyFolder, IsRefusedBeforeAnyWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  testing::TTestDir dir;
  // Permission bits do not stop root, but a read-only mount does, so the test needs a file system
  // of its own.
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  TUpdatePaths paths;
  paths.OldProgramFile = dir.File("VELDOR11.EXE");
  paths.NewProgramFile = dir.File("Update.160");
  paths.ProgramFile = dir.File("VELDOR.EXE");
  testing::WriteFileBytes(paths.OldProgramFile, testing::OldProgramFileBytes());
  testing::WriteFileBytes(paths.NewProgramFile, testing::ProgramFileBytes(testing::TestTemplate()));
  // Both files must be in place by now, since nothing can be created afterwards. A remount ignores
  // source and type, hence the null pointers.
  ASSERT_EQ(::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  testing::TOldTrackZero track = testing::OldReleaseWithThreeEntries();
  testing::TFaultDisk disk = testing::DiskWith(track);
  const auto before = testing::TrackZero(disk);
  std::ostringstream out, err;
  // The real file access is used here, not the one with set faults. The exit code is kept so that
  // the unmount comes before the checks and before dir goes out of scope.
  const int code = RunUpdate(disk, SystemFiles(), paths, out, err);
  ::umount(dir.Path().c_str());
  EXPECT_EQ(code, kExitFailed);
  EXPECT_NE(err.str().find("Read-only file system"), std::string::npos) << err.str();
  EXPECT_EQ(disk.CountAttempts(testing::TFaultDisk::TOp::Write), 0);
  EXPECT_EQ(testing::TrackZero(disk), before);
}

// Symbolic links, FIFOs and devices are not used as program files, and a FIFO never makes the
// tool wait.
struct TSpecialFile {
  // Also picks the kind of file: a name starting with "Fifo" or "LinkToFile" gives that kind,
  // another one a link to /dev/null.
  const char* Name;
  bool NewFile;  // else the old program file
  const char* Says;
};

class UpgradeSpecialFile : public UpgradeRefusal,
                           public ::testing::WithParamInterface<TSpecialFile> {};

TEST_P(UpgradeSpecialFile, IsRefusedWithoutWaiting) {
  std::string& path = GetParam().NewFile ? paths.NewProgramFile : paths.OldProgramFile;
  const std::string kept = dir.File("kept");
  // The move frees the name for the special file and keeps a good program for the link to lead to.
  ASSERT_EQ(::rename(path.c_str(), kept.c_str()), 0);
  const std::string name = GetParam().Name;
  if (name.starts_with("Fifo")) {
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, which nobody
    // does here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  } else if (name.starts_with("LinkToFile")) {
    // The relative target is resolved from the link's own directory. It is a valid program, so the
    // refusal is for the link and not for the content.
    ASSERT_EQ(::symlink("kept", path.c_str()), 0);
  } else {
    ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);
  }
  // A thread of its own lets the test limit the wait to ten seconds.
  auto run = std::async(std::launch::async, [this] { return Run(); });
  ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the upgrade waits on " << path;
  EXPECT_EQ(run.get(), kExitFailed);
  EXPECT_NE(
      err.str().find("\"" + path + "\" ist keine gewöhnliche Datei, sondern " + GetParam().Says),
      std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("Es wurde nichts verändert."), std::string::npos);
  EXPECT_TRUE(disk.Attempts().empty());
  EXPECT_EQ(testing::TrackZero(disk), trackBefore);
  EXPECT_TRUE(files.Log.empty());
  EXPECT_TRUE(testing::FileExists(path));
  // The program that was moved away is unchanged, so nothing reached it through the link.
  EXPECT_EQ(testing::ReadFileBytes(kept), GetParam().NewFile ? newProgram : oldProgram);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UpgradeSpecialFile,
    ::testing::Values(
        TSpecialFile{"FifoAsOldProgram", false, "eine FIFO (benannte Pipe)"},
        TSpecialFile{"FifoAsNewProgram", true, "eine FIFO (benannte Pipe)"},
        TSpecialFile{"LinkToFileAsOldProgram", false,
                     "eine symbolische Verknüpfung auf kept (eine gewöhnliche Datei)"},
        TSpecialFile{"LinkToDeviceAsNewProgram", true,
                     "eine symbolische Verknüpfung auf /dev/null (ein zeichenorientiertes "
                     "Gerät)"}),
    [](const auto& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace veldor

// The update program itself, started as a user starts it: in a working directory that holds
// "Update.160", with the disk named on the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/background_process.h"
#include "tests/support/unprivileged.h"
#include "tests/support/vhd_footer.h"
#include "tests/update/update_fixtures.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

struct TProgramRun {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

[[noreturn]] void ExecProgram(const std::string& dir, const std::vector<std::string>& args,
                              std::string program = VELDOR_UPDATE_PROGRAM) {
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard output and standard error go to files; neither is a terminal. The unprivileged user
// runs the program named (a copy it can reach), the current user the build's.
enum class TAs { CurrentUser, UnprivilegedUser };

TProgramRun RunProgram(const std::string& dir, const std::vector<std::string>& args,
                       TAs as = TAs::CurrentUser,
                       const std::string& program = VELDOR_UPDATE_PROGRAM) {
  const testing::TTestDir capture;
  const std::string outPath = capture.File("out"), errPath = capture.File("err");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    // The output files stay open across the change of user.
    if (as == TAs::UnprivilegedUser && !testing::BecomeUnprivilegedUser())
      ::_exit(testing::kCouldNotDropPrivileges);
    ExecProgram(dir, args, program);
  }
  TProgramRun run;
  run.ExitCode = WaitFor(pid);
  const auto text = [](const std::string& path) {
    const auto bytes = testing::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  run.Out = text(outPath);
  run.Err = text(errPath);
  return run;
}

// Standard output is a pseudo-terminal.
TProgramRun RunOnTerminal(const std::string& dir, const std::vector<std::string>& args) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) ExecProgram(dir, args);
  TProgramRun run;
  if (pid < 0) return run;
  run.Out = ReadAll(master);  // ends with EIO once the program has closed the terminal
  run.ExitCode = WaitFor(pid);
  ::close(master);
  return run;
}

const std::string kUsageText =
    "VELDOR 1.0x -> 1.60 Update\n"
    "Fehler beim Aufruf!\n"
    "\n"
    "Update Pfad_der_installierten_VELDOR_Programmdatei\n"
    "\n"
    "z.B.: UPDATE C:\\TOOLS\\VELDOR.EXE\n"
    "      UPDATE C:\\TOOLS\\VELDOR11.EXE\n"
    "\n";

const std::string kSuccessText =
    "Update erfolgreich beendet!\n"
    "Sie dürfen die alte VELDOR-Version nun nicht mehr benutzen,\n"
    "da Sie sonst den Bootmanager und die Partitionierung zerstören!\n"
    "\n";

// A working directory with "Update.160" (the real template inside) and the old program
// "VELDOR.EXE", and a disk image with the track 0 of an earlier release.
class UpdateProgram : public ::testing::Test {
 protected:
  UpdateProgram()
      : track(testing::OldReleaseWithThreeEntries()),
        newProgram(testing::ProgramFileBytes(ManagerTemplate(), 94402, 5000)),
        oldProgram(testing::OldProgramFileBytes()) {
    ::mkdir(work.c_str(), 0755);
    testing::WriteFileBytes(work + "/Update.160", newProgram);
    testing::WriteFileBytes(work + "/VELDOR.EXE", oldProgram);
    testing::TFaultDisk disk = testing::DiskWith(track);
    image = disk.Data();
    testing::WriteFileBytes(imagePath, image);
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void ExpectNothingTouched() const {
    EXPECT_EQ(testing::ReadFileBytes(imagePath), image);
    EXPECT_EQ(testing::ReadFileBytes(work + "/Update.160"), newProgram);
    EXPECT_EQ(testing::ReadFileBytes(work + "/VELDOR.EXE"), oldProgram);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Update.160", "VELDOR.EXE"}));
  }

  // Sectors 2 to 5 of the image as the upgrade left them.
  TManagerImage WrittenManager() const {
    const auto after = testing::ReadFileBytes(imagePath);
    TManagerImage written;
    std::copy_n(after.begin() + kSectorSize, written.Bytes.size(), written.Bytes.begin());
    return written;
  }

  // Whether the boot manager's code up to the autoboot time is the template's.
  static bool StartsAsTheTemplate(const TManagerImage& written) {
    return std::equal(ManagerTemplate().Bytes.begin(),
                      ManagerTemplate().Bytes.begin() + mgr_offset::kAutobootTime,
                      written.Bytes.begin());
  }

  testing::TTestDir dir;
  std::string work = dir.File("tools");
  std::string imagePath = dir.File("disk.img");
  testing::TOldTrackZero track;
  std::vector<uint8_t> newProgram;
  std::vector<uint8_t> oldProgram;
  std::vector<uint8_t> image;
};

TEST_F(UpdateProgram, WrongArgumentCountShowsOnlyTheUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"VELDOR.EXE", "OTHER.EXE"}, {"--disk", imagePath, "VELDOR.EXE", "OTHER.EXE"}}) {
    const TProgramRun run = RunProgram(work, args);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, kUsageText);  // plain: standard output is no terminal
    EXPECT_EQ(run.Err, "");
    ExpectNothingTouched();
  }
}

TEST_F(UpdateProgram, UsageTitleIsBoldOnATerminal) {
  const TProgramRun run = RunOnTerminal(work, {});
  EXPECT_EQ(run.ExitCode, 0);
  // The terminal turns each newline into CR LF.
  EXPECT_EQ(run.Out.rfind("\x1b[1mVELDOR 1.0x -> 1.60 Update\x1b[0m\r\nFehler beim Aufruf!\r\n", 0),
            0u)
      << run.Out;
  EXPECT_EQ(run.Out.find("\x1b[1m", 1), std::string::npos);  // nothing else is bold
}

struct TUsageError {
  std::vector<std::string> Args;
  std::string Says;
};

TEST_F(UpdateProgram, UsageErrorsEndWithCode2AndTouchNothing) {
  const std::vector<TUsageError> calls = {
      {{"VELDOR.EXE"}, "update: Kein Datenträger angegeben"},
      {{"--disk", "missing.img", "VELDOR.EXE"},
       "update: Der Datenträger lässt sich nicht benutzen: missing.img: er lässt sich nicht "
       "öffnen: Datei oder Verzeichnis nicht gefunden\n"},
      {{"--disk", imagePath, "--geometry", "0,16,63", "VELDOR.EXE"}, "Unbrauchbare Geometrie"},
      {{"--disk", imagePath, "--fast", "VELDOR.EXE"}, "Unbekannte Option"},
      // The image holds 64 sectors, two cylinders of this geometry.
      {{"--disk", imagePath, "--geometry", "3,2,16", "VELDOR.EXE"},
       "update: Unbrauchbare Geometrie bei --geometry: die Geometrie 3,2,16 spricht 96 Sektoren "
       "an, der Datenträger " +
           imagePath +
           " hat aber nur 64 (höchstens 2 Zylinder mit 2 Köpfen und 16 Sektoren je Spur). Es "
           "wurde nichts geschrieben.\n"},
  };
  for (const auto& call : calls) {
    const TProgramRun run = RunProgram(work, call.Args);
    EXPECT_EQ(run.ExitCode, 2) << call.Says;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(call.Says), std::string::npos) << run.Err;
    ExpectNothingTouched();
  }
}

// A disk image the VHD reader or the container check refuses is named with what is wrong with
// it, in German, and neither it nor the program files are touched.
TEST_F(UpdateProgram, ARefusedImageIsNamedWithItsFaultInGerman) {
  const std::vector<uint8_t> sectors(512 * 8, 0);
  std::vector<uint8_t> badSum = testing::FixedVhd(sectors, {1, 1, 8});
  badSum[sectors.size() + 40] ^= 1;
  std::vector<uint8_t> cut = sectors;
  const std::vector<uint8_t> footer = testing::VhdFooter(sectors.size(), kVhdDynamic, {1, 1, 8});
  std::copy(footer.begin(), footer.end(), cut.begin());
  std::vector<uint8_t> qcow = sectors;
  const uint8_t magic[] = {0x51, 0x46, 0x49, 0xFB, 0x00, 0x00, 0x00, 0x03};
  std::copy(std::begin(magic), std::end(magic), qcow.begin());
  struct TCase {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Says;
  };
  const std::vector<TCase> cases = {
      {"sum.vhd", badSum,
       "die Prüfsumme der Fußzeile des VHD-Abbilds stimmt nicht (das Abbild ist beschädigt)"},
      {"cut.vhd", cut,
       "er ist ein VHD-Abbild, dessen Fußzeile am Ende der Datei fehlt (die Datei ist "
       "abgeschnitten oder beschädigt); er wurde nicht verändert"},
      {"pc.img", qcow,
       "er ist ein qcow2-Abbild, kein rohes, VHD- oder HDI-Abbild; er wurde nicht verändert. "
       "Eine rohe Ansicht erhalten Sie mit qemu-img convert -O raw PATH roh.img oder mit "
       "qemu-storage-daemon und --export type=fuse"},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.File(c.Name);
    testing::WriteFileBytes(path, c.Bytes);
    std::string says = c.Says;
    if (const size_t at = says.find("PATH"); at != std::string::npos) says.replace(at, 4, path);
    const TProgramRun run = RunProgram(work, {"--disk", path, "VELDOR.EXE"});
    EXPECT_EQ(run.ExitCode, 2) << c.Name;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "update: Der Datenträger lässt sich nicht benutzen: " + path + ": " + says + "\n");
    EXPECT_EQ(testing::ReadFileBytes(path), c.Bytes) << c.Name;
    ExpectNothingTouched();
  }
}

// A VHD image whose footer records more cylinders than it holds: the upgrade runs on the
// cylinders there are and says so in German, as veldor does in English.
TEST_F(UpdateProgram, AnImageGeometryCutToTheDiskIsNamedAndTheUpgradeRuns) {
  const std::string path = dir.File("disk.vhd");
  testing::WriteFileBytes(path, testing::FixedVhd(image, {3, 2, 16}));
  const TProgramRun run = RunProgram(work, {"--disk", path, "VELDOR.EXE"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, kSuccessText);
  EXPECT_EQ(run.Err, "update: " + path +
                         ": die Geometrie, die das Abbild angibt (3,2,16), reicht über den "
                         "Datenträger hinaus, der 2 Zylinder fasst; benutzt werden 2\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"VELDOR.EXE"});
  const auto after = testing::ReadFileBytes(path);
  EXPECT_EQ(after[0x0EE], 0x80);  // slot 1 marked
}

TEST_F(UpdateProgram, HelpAndVersion) {
  const TProgramRun help = RunProgram(work, {"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("Aufruf: update --disk DATENTRÄGER"), std::string::npos);
  const TProgramRun version = RunProgram(work, {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "update (VELDOR) 1.60\n");
  ExpectNothingTouched();
}

// The old program is "VELDOR.EXE" in the current directory itself: afterwards that name holds
// the new program and "Update.160" is gone.
TEST_F(UpdateProgram, UpgradesInTheCurrentDirectory) {
  const TProgramRun run =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, kSuccessText);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(Files(), std::vector<std::string>{"VELDOR.EXE"});
  EXPECT_EQ(testing::ReadFileBytes(work + "/VELDOR.EXE"), newProgram);

  const auto after = testing::ReadFileBytes(imagePath);
  const TManagerImage written = WrittenManager();
  EXPECT_TRUE(StartsAsTheTemplate(written));
  EXPECT_EQ(CountPrimaryEntries(written), 3);
  EXPECT_EQ(GetEntryName(written, 1), "MS-DOS 6.22");
  EXPECT_EQ(after[0x0EE], 0x80);  // slot 1 marked
  EXPECT_TRUE(
      std::equal(after.begin() + 5 * kSectorSize, after.end(), image.begin() + 5 * kSectorSize));

  // Run again: "Update.160" is gone now.
  const TProgramRun again =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"});
  EXPECT_EQ(again.ExitCode, 0);
  EXPECT_EQ(again.Out, "Konnte Differrenzdatei UPDATE.160 nicht finden\n");
  EXPECT_EQ(testing::ReadFileBytes(imagePath), after);
}

// The old program lies elsewhere: it is deleted there, and the new one is named "VELDOR.EXE"
// in the current directory. The geometry is guessed from a larger image.
TEST_F(UpdateProgram, OldProgramElsewhereIsDeleted) {
  ASSERT_EQ(::unlink((work + "/VELDOR.EXE").c_str()), 0);
  const std::string oldPath = dir.File("VELDOR11.EXE");
  testing::WriteFileBytes(oldPath, oldProgram);
  image.resize(2048 * kSectorSize);
  testing::WriteFileBytes(imagePath, image);

  const TProgramRun run = RunProgram(work, {"--disk", "../disk.img", "../VELDOR11.EXE"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, kSuccessText);
  EXPECT_FALSE(testing::FileExists(oldPath));
  EXPECT_EQ(Files(), std::vector<std::string>{"VELDOR.EXE"});
  EXPECT_EQ(testing::ReadFileBytes(work + "/VELDOR.EXE"), newProgram);
  const auto after = testing::ReadFileBytes(imagePath);
  EXPECT_EQ(after[kSectorSize], 0xB8);
  EXPECT_NE(std::vector<uint8_t>(after.begin() + kSectorSize, after.begin() + 5 * kSectorSize),
            std::vector<uint8_t>(image.begin() + kSectorSize, image.begin() + 5 * kSectorSize));
}

// Another program holds the disk: one German line, exit code 2, nothing read or written; with
// --lock=no the upgrade runs anyway.
TEST_F(UpdateProgram, ADiskInUseIsRefusedUnlessLockNo) {
  // -o: sleep does not share the lock, so flock is its one holder whatever pids the two get.
  testing::TBackground holder({"flock", "-o", "-x", imagePath, "sleep", "60"});
  ASSERT_TRUE(testing::WaitForLock(imagePath, "FLOCK"));
  const TProgramRun run =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "update: Der Datenträger " + imagePath + " wird schon von flock (PID " +
                         std::to_string(holder.Pid()) +
                         ") benutzt; es wurde nichts gelesen oder geschrieben. Bitte das "
                         "Programm erst beenden oder --lock=no angeben.\n");
  ExpectNothingTouched();

  const TProgramRun anyway =
      RunProgram(work, {"--lock=no", "--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"});
  EXPECT_EQ(anyway.ExitCode, 0) << anyway.Err;
  EXPECT_EQ(anyway.Out, kSuccessText);
}

// A file named by mistake is no program of this system: it stays, and so does the disk.
TEST_F(UpdateProgram, AFileThatIsNoProgramIsKept) {
  const std::vector<uint8_t> conf = {'k', 'e', 'y', '=', '1', '\n'};
  testing::WriteFileBytes(work + "/important.conf", conf);
  const TProgramRun run =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "important.conf"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("\"important.conf\" ist keine VELDOR-Programmdatei"), std::string::npos)
      << run.Err;
  EXPECT_EQ(testing::ReadFileBytes(work + "/important.conf"), conf);
  EXPECT_EQ(testing::ReadFileBytes(imagePath), image);
  EXPECT_EQ(testing::ReadFileBytes(work + "/Update.160"), newProgram);
}

TEST_F(UpdateProgram, ReadOnlyImageFailsWithCode1BeforeAnyChange) {
  ASSERT_EQ(::chmod(imagePath.c_str(), 0444), 0);
  // Root writes to any file: the program runs as a user the permission bits apply to, and owns
  // the folders so that only the image is closed to it. It starts a copy of the program in the
  // test's folder, since the build folder may lie where it cannot go.
  std::string error;
  const std::string program =
      testing::ProgramForUnprivilegedUser(VELDOR_UPDATE_PROGRAM, dir.Path(), error);
  ASSERT_FALSE(program.empty()) << error;
  ASSERT_TRUE(testing::HandToUnprivilegedUser(dir.Path(), error)) << error;
  if (const std::string why = testing::UnreachableForUnprivilegedUser(work); !why.empty())
    GTEST_SKIP() << why;
  if (!testing::RunningAsRoot() && ::access(imagePath.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with rights to write anyway";
  const TProgramRun run =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"},
                 TAs::UnprivilegedUser, program);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("Sektor 1 konnte nicht geschrieben werden (Status 03h"), std::string::npos)
      << run.Err;
  ExpectNothingTouched();
}

// The disk named as the old program file (the image holds a copy of the program, so it looks
// like one), also under another name of the same file: refused by what the name leads to,
// with the disk and every file as they were.
TEST_F(UpdateProgram, TheDiskItselfAsTheOldProgramIsRefused) {
  const std::vector<uint8_t> copy = testing::OldProgramFileBytes();
  ASSERT_LE(16 * kSectorSize + copy.size(), image.size());
  std::copy(copy.begin(), copy.end(), image.begin() + 16 * kSectorSize);
  testing::WriteFileBytes(imagePath, image);
  const std::string otherName = dir.File("VELDOR11.EXE");
  ASSERT_EQ(::link(imagePath.c_str(), otherName.c_str()), 0);
  for (const std::string& old : {imagePath, otherName}) {
    SCOPED_TRACE(old);
    const TProgramRun run = RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", old});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "Fehler: \"" + old + "\" ist der Datenträger selbst (geöffnet als \"" +
                           imagePath +
                           "\"); er wird weder gelöscht noch ersetzt. Bitte die installierte "
                           "VELDOR-Programmdatei angeben. Es wurde nichts verändert.\n");
    ExpectNothingTouched();
    EXPECT_TRUE(testing::FileExists(otherName));
  }
}

// The disk under the name the new program file has or gets: refused the same way.
TEST_F(UpdateProgram, TheDiskUnderANameOfTheProgramFilesIsRefused) {
  for (const std::string name : {"Update.160", "VELDOR.EXE"}) {
    SCOPED_TRACE(name);
    const testing::TTestDir other;
    const std::string disk = other.File("disk.img");
    testing::WriteFileBytes(disk, image);
    // The program file the name held is kept aside and comes back afterwards.
    const std::string path = work + "/" + name;
    ASSERT_EQ(::rename(path.c_str(), other.File("kept").c_str()), 0);
    ASSERT_EQ(::symlink(disk.c_str(), path.c_str()), 0);
    const std::string old = name == std::string("VELDOR.EXE") ? "../VELDOR11.EXE" : "VELDOR.EXE";
    if (name == std::string("VELDOR.EXE"))
      testing::WriteFileBytes(dir.File("VELDOR11.EXE"), oldProgram);
    const TProgramRun run = RunProgram(work, {"--disk", disk, "--geometry", "2,2,16", old});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("\"" + name + "\" ist der Datenträger selbst"), std::string::npos)
        << run.Err;
    EXPECT_EQ(testing::ReadFileBytes(disk), image);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::rename(other.File("kept").c_str(), path.c_str()), 0);
    ::unlink(dir.File("VELDOR11.EXE").c_str());
    ExpectNothingTouched();
  }
}

}  // namespace
}  // namespace veldor

namespace veldor {
namespace {

// The program file this build makes is what the upgrade takes its boot manager from.
TEST_F(UpdateProgram, TakesTheBootManagerFromTheBuiltVeldorProgram) {
  const std::vector<uint8_t> veldor = testing::ReadFileBytes(VELDOR_PROGRAM);
  testing::WriteFileBytes(work + "/Update.160", veldor);
  const TProgramRun run =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, kSuccessText);
  EXPECT_EQ(testing::ReadFileBytes(work + "/VELDOR.EXE"), veldor);
  const TManagerImage written = WrittenManager();
  EXPECT_TRUE(StartsAsTheTemplate(written));
  EXPECT_TRUE(std::equal(ManagerTemplate().Bytes.begin() + mgr_offset::kProgramPart2,
                         ManagerTemplate().Bytes.begin() + mgr_offset::kUnused,
                         written.Bytes.begin() + mgr_offset::kProgramPart2));
  EXPECT_EQ(CountPrimaryEntries(written), 3);
}

// The built program with its template's code damaged (program part 1 overwritten, the layout
// as it was): refused before anything is touched.
TEST_F(UpdateProgram, ADamagedTemplateInTheBuiltProgramIsRefused) {
  std::vector<uint8_t> damaged = testing::ReadFileBytes(VELDOR_PROGRAM);
  const auto marker = ManagerTemplateMarker();
  const auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
  ASSERT_NE(at, damaged.end());
  const auto code = at + static_cast<std::ptrdiff_t>(marker.size());
  ASSERT_EQ(*code, 0xB8);
  std::fill(code + 0x10, code + 0x40, 0x90);
  newProgram = damaged;
  testing::WriteFileBytes(work + "/Update.160", damaged);
  const TProgramRun run =
      RunProgram(work, {"--disk", imagePath, "--geometry", "2,2,16", "VELDOR.EXE"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err,
            "Fehler: Die Bootmanager-Vorlage in \"Update.160\" ist beschädigt: sie stimmt nicht "
            "mit ihrer Prüfsumme (CRC-32) überein. Es wurde nichts verändert.\n");
  ExpectNothingTouched();
}

}  // namespace
}  // namespace veldor

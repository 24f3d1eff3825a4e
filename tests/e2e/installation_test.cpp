// cmake --install puts the programs, the manual pages and the bash completions where a Debian
// system looks for them, and each of them works from there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include "generated/release.h"
#include "tests/e2e/support/run_program.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {
namespace {

constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// One installation into a scratch prefix, shared by the tests of this file.
class Installation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TTestDir;
    // --strip as the package strips its programs.
    install_ = new TCapturedRun(RunCaptured({VELDOR_CMAKE_COMMAND, "--install", VELDOR_BUILD_DIR,
                                             "--strip", "--prefix", dir_->Path()}));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete dir_;
  }
  void SetUp() override { ASSERT_EQ(install_->ExitCode, 0) << install_->Out << install_->Err; }

  static std::string Installed(const std::string& relative) { return dir_->File(relative); }

  static TTestDir* dir_;
  static TCapturedRun* install_;
};

TTestDir* Installation::dir_ = nullptr;
TCapturedRun* Installation::install_ = nullptr;

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH) != 0;
}

// The options a --help text names at the start of its lines ("  --geometry C,H,S  ...",
// "  -r, --read-only ...").
std::set<std::string> OptionsOfHelp(const std::string& help) {
  std::set<std::string> options;
  std::istringstream lines(help);
  std::string line;
  const std::regex option(R"(^\s+((-[a-z], )?--[a-z-]+))");
  const std::regex name(R"(--?[a-z][a-z-]*)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, option)) continue;
    const std::string head = m[1];
    for (std::sregex_iterator it(head.begin(), head.end(), name), end; it != end; ++it)
      options.insert(it->str());
  }
  return options;
}

std::string RenderedPage(const std::string& page, TCapturedRun& result) {
  result = RunCaptured({"man", "--warnings", "-l", page},
                       {"MANWIDTH=80", "LC_ALL=C.UTF-8", "MAN_KEEP_FORMATTING=", "PAGER=cat"});
  // Justified lines carry runs of blanks; one blank is what the page says.
  return std::regex_replace(result.Out, std::regex(" +"), " ");
}

TEST_F(Installation, PutsTheProgramsPagesAndCompletionsWhereDebianLooks) {
  for (const char* program : {"bin/veldor", "bin/veldor-update"}) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(IsExecutableFile(Installed(program)));
  }
  for (const char* file : {"share/man/man1/veldor.1.gz", "share/man/man1/veldor-update.1.gz",
                           "share/bash-completion/completions/veldor",
                           "share/bash-completion/completions/veldor-update"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(Installed(file)));
  }
  // The upgrade tool keeps its build name out of bin/, where "update" could clash.
  EXPECT_FALSE(std::filesystem::exists(Installed("bin/update")));
}

TEST_F(Installation, InstalledProgramsRun) {
  const TCapturedRun veldor = RunCaptured({Installed("bin/veldor"), "--version"});
  EXPECT_EQ(veldor.ExitCode, 0);
  EXPECT_EQ(veldor.Out, "veldor " VELDOR_RELEASE "\n");
  const TCapturedRun update = RunCaptured({Installed("bin/veldor-update"), "--version"});
  EXPECT_EQ(update.ExitCode, 0);
  EXPECT_EQ(update.Out, "update (VELDOR) " VELDOR_RELEASE "\n");
}

// The characters of a line of UTF-8 text, which is what it takes of a terminal's width: the
// help texts hold no wide characters, and the German ones hold umlauts of two bytes.
size_t Columns(std::string_view line) {
  return static_cast<size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Each --help reads in an 80-column terminal without a line wrapping: a line of 80 characters
// already moves the cursor to the next row in some terminals.
TEST_F(Installation, EachHelpFitsAnEightyColumnTerminal) {
  for (const char* program : {"bin/veldor", "bin/veldor-update"}) {
    SCOPED_TRACE(program);
    const TCapturedRun help = RunCaptured({Installed(program), "--help"});
    ASSERT_EQ(help.ExitCode, 0);
    ASSERT_GE(std::count(help.Out.begin(), help.Out.end(), '\n'), 10) << help.Out;
    std::istringstream lines(help.Out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(Columns(line), 79u) << line;
  }
}

TEST_F(Installation, ManualPagesRenderWithoutWarnings) {
  struct TCase {
    const char* Page;
    const char* Header;
    const char* Name;
  };
  for (const TCase& c :
       {TCase{"share/man/man1/veldor.1.gz", "VELDOR(1)", "veldor - edit the partition tables"},
        TCase{"share/man/man1/veldor-update.1.gz", "VELDOR-UPDATE(1)",
              "veldor-update - move an installation"}}) {
    SCOPED_TRACE(c.Page);
    TCapturedRun result;
    const std::string text = RenderedPage(Installed(c.Page), result);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(text.rfind(c.Header, 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(c.Name), std::string::npos);
    for (const char* section : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"})
      EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    // The build put in the release, as the programs' --version says it.
    EXPECT_NE(text.find("veldor " VELDOR_RELEASE), std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(text.find("@VELDOR_RELEASE"), std::string::npos);
  }
}

TEST_F(Installation, ManualPagesAndCompletionsKnowEveryOptionOfHelp) {
  struct TCase {
    const char* Program;
    const char* Page;
    const char* Completion;
    const char* Function;
  };
  const bool completion = std::filesystem::exists(kBashCompletion);
  for (const TCase& c :
       {TCase{"bin/veldor", "share/man/man1/veldor.1.gz",
              "share/bash-completion/completions/veldor", "_veldor"},
        TCase{"bin/veldor-update", "share/man/man1/veldor-update.1.gz",
              "share/bash-completion/completions/veldor-update", "_veldor_update"}}) {
    SCOPED_TRACE(c.Program);
    const TCapturedRun help = RunCaptured({Installed(c.Program), "--help"});
    ASSERT_EQ(help.ExitCode, 0);
    const std::set<std::string> options = OptionsOfHelp(help.Out);
    ASSERT_GE(options.size(), 3u) << help.Out;
    TCapturedRun rendered;
    const std::string page = RenderedPage(Installed(c.Page), rendered);
    // What bash offers after a lone "-" on the command line.
    const std::string script = std::string("source ") + kBashCompletion + "; source " +
                               Installed(c.Completion) + "; COMP_WORDS=(" + c.Program +
                               " -); COMP_CWORD=1; COMP_LINE='x -'; COMP_POINT=3; " + c.Function +
                               " x - x; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const TCapturedRun offered = completion ? RunCaptured({"bash", "-c", script}) : TCapturedRun{};
    std::set<std::string> offers;
    std::istringstream words(offered.Out);
    for (std::string w; std::getline(words, w);) offers.insert(w);
    for (const std::string& option : options) {
      SCOPED_TRACE(option);
      EXPECT_NE(page.find(option), std::string::npos);
      if (completion) {
        EXPECT_TRUE(offers.count(option)) << offered.Out << offered.Err;
      }
    }
  }
  if (!completion) GTEST_SKIP() << "bash-completion is not installed: completions not run";
}

TEST_F(Installation, CompletionOffersNothingForAGeometryAndFilesForTheDisk) {
  if (!std::filesystem::exists(kBashCompletion))
    GTEST_SKIP() << "bash-completion is not installed (scripts/install-deps installs it)";
  TTestDir files;
  WriteFileBytes(files.File("disk.img"), std::vector<uint8_t>(512, 0));
  const std::string prelude = std::string("cd ") + files.Path() + "; source " + kBashCompletion +
                              "; source " + Installed("share/bash-completion/completions/veldor") +
                              "; ";
  const TCapturedRun geometry = RunCaptured(
      {"bash", "-c",
       prelude + "COMP_WORDS=(veldor --geometry ''); COMP_CWORD=2; _veldor veldor '' --geometry; "
                 "printf '[%s]' \"${COMPREPLY[@]}\""});
  EXPECT_EQ(geometry.ExitCode, 0) << geometry.Err;
  EXPECT_EQ(geometry.Out, "[]");
  const TCapturedRun disk =
      RunCaptured({"bash", "-c",
                   prelude + "COMP_WORDS=(veldor di); COMP_CWORD=1; _veldor veldor di veldor; "
                             "printf '[%s]' \"${COMPREPLY[@]}\""});
  EXPECT_EQ(disk.ExitCode, 0) << disk.Err;
  EXPECT_EQ(disk.Out, "[disk.img]");
}

TEST_F(Installation, CompletionOffersTheLockModesBehindTheEqualsSign) {
  if (!std::filesystem::exists(kBashCompletion))
    GTEST_SKIP() << "bash-completion is not installed (scripts/install-deps installs it)";
  const std::string prelude = std::string("source ") + kBashCompletion + "; source " +
                              Installed("share/bash-completion/completions/veldor") + "; ";
  // bash breaks "--lock=n" at the '=' into three words.
  const std::pair<const char*, const char*> cases[] = {{"", "[yes][no][nonblock]"},
                                                       {"n", "[no][nonblock]"}};
  for (const auto& [typed, offered] : cases) {
    const std::string t = typed;
    const TCapturedRun run = RunCaptured(
        {"bash", "-c",
         prelude + "COMP_LINE='veldor --lock=" + t + "'; COMP_POINT=${#COMP_LINE}; " +
             "COMP_WORDS=(veldor --lock = '" + t + "'); COMP_CWORD=3; _veldor veldor '" + t +
             "' =; printf '[%s]' \"${COMPREPLY[@]}\""});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, offered) << typed;
  }
}

}  // namespace
}  // namespace veldor::e2e

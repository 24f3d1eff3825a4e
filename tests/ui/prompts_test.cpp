// Message box, input box and file dialog on a scripted terminal.
#include "ui/prompts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_dir.h"
#include "tests/ui/scripted_terminal.h"

namespace veldor::ui {
namespace {

using test::TScriptedTerminal;
namespace fs = std::filesystem;

struct TPromptFixture : ::testing::Test {
  TScriptedTerminal io;
  TProgram program{io, L"top"};
  TScreenPrompts prompts{program};
};

TEST_F(TPromptFixture, QuestionsAnswerByKeyAndEscIsCancel) {
  struct TCase {
    std::vector<TKeyCode> Keys;
    TAnswer Expected;
  };
  const TCase cases[] = {
      {{key::kEnter}, TAnswer::Yes},   {{L'y'}, TAnswer::Yes},
      {{L'n'}, TAnswer::No},           {{L'c'}, TAnswer::Cancel},
      {{key::kEsc}, TAnswer::Cancel},  {{key::kTab, key::kEnter}, TAnswer::No},
      {{key::Alt(L'n')}, TAnswer::No},
  };
  for (const TCase& c : cases) {
    for (const TKeyCode k : c.Keys) io.Keys({k});
    EXPECT_EQ(prompts.MessageBox("Are you sure to remove partition?", TMessageKind::Confirmation,
                                 TButtons::YesNoCancel),
              c.Expected);
    EXPECT_TRUE(io.ScriptDone());
  }
  EXPECT_TRUE(io.Showed(L"Are you sure to remove partition?"));
  EXPECT_TRUE(io.Showed(L"Confirm"));
}

TEST_F(TPromptFixture, AMessageIsWrappedAndHasOneOkButton) {
  io.Keys({key::kEnter});
  EXPECT_EQ(prompts.MessageBox("Tagging this partition may cause an overlapping with another "
                               "partition",
                               TMessageKind::Warning, TButtons::Ok),
            TAnswer::Ok);
  EXPECT_TRUE(io.Showed(L"Tagging this partition may cause an overlapping"));
  EXPECT_TRUE(io.Showed(L"Warning"));
  EXPECT_TRUE(io.Showed(L"OK"));
  EXPECT_FALSE(io.Showed(L"Cancel"));
}

TEST_F(TPromptFixture, TheInputBoxReturnsTheEditedTextOrNothing) {
  // End keeps the selected proposal for editing.
  io.Keys({key::kEnd, key::kBackspace});
  io.Text(L"Bh");
  io.Keys({key::kEnter});
  EXPECT_EQ(prompts.InputBox("Edit Partition...", "Enter partition id", "00h", 4), "00Bh");
  EXPECT_TRUE(io.Showed(L"Enter partition id  00h"));
  io.Text(L"12345");
  io.Keys({key::kEsc});
  EXPECT_EQ(prompts.InputBox("t", "l", "", 4), std::nullopt);
  io.Text(L"12345");
  io.Keys({key::Alt(L'k')});
  EXPECT_EQ(prompts.InputBox("t", "l", "", 4), "1234") << "the limit holds";
}

class TFileDialogTest : public TPromptFixture {
 protected:
  void SetUp() override {
    dir_ = testing::MakeFreshDir("veldor-ui");  // short: the dialog shows the path
    fs::create_directory(dir_ / "sub");
    std::ofstream(dir_ / "b.bin") << "x";
    std::ofstream(dir_ / "a.bin") << "x";
    std::ofstream(dir_ / ".hidden") << "x";
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    testing::RemoveTestDir(dir_);
  }
  fs::path dir_, old_;
};

TEST_F(TFileDialogTest, FolderEntriesListFoldersFirstAndLeaveOutHiddenNames) {
  EXPECT_EQ(FolderEntries(dir_.string()),
            (std::vector<std::wstring>{L"../", L"sub/", L"a.bin", L"b.bin"}));
  EXPECT_EQ(FolderEntries("/").front(), L"bin/") << "no .. at the root";
}

TEST_F(TFileDialogTest, ResolveTakesNamesInTheFolderAbsolutePathsAndFolders) {
  const std::string d = dir_.string();
  EXPECT_EQ(ResolveFileName(d, "  x.org ")->Path, d + "/x.org");
  EXPECT_FALSE(ResolveFileName(d, "x.org")->IsFolder);
  EXPECT_EQ(ResolveFileName(d, "/etc/passwd")->Path, "/etc/passwd");
  const auto sub = ResolveFileName(d, "sub/");
  EXPECT_TRUE(sub->IsFolder);
  EXPECT_EQ(sub->Path, d + "/sub");
  EXPECT_EQ(ResolveFileName(d + "/sub", "..")->Path, d);
  EXPECT_FALSE(ResolveFileName(d, "   ").has_value());
}

TEST_F(TFileDialogTest, TheProposedNameIsAFileOfTheWorkingDirectory) {
  io.Keys({key::kEnter});
  EXPECT_EQ(prompts.FileDialog("Save Bootsector", "BOOTSECT.ORG", true),
            (dir_ / "BOOTSECT.ORG").string());
  EXPECT_TRUE(io.Showed(L"Save Bootsector"));
  EXPECT_TRUE(io.Showed(L"Name"));
  EXPECT_TRUE(io.Showed(L"sub/"));
}

TEST_F(TFileDialogTest, ADosStyleProposalKeepsOnlyItsNameAndATypedPathStands) {
  for (int i = 0; i < 12; ++i) io.Keys({key::kBackspace});
  io.Text(L"sub/saved.bin");
  io.Keys({key::kEnter});
  EXPECT_EQ(prompts.FileDialog("Enter name of saved bootsector", "A:\\BOOTSECT.ORG", false),
            (dir_ / "sub" / "saved.bin").string());
  EXPECT_TRUE(io.Showed(L"BOOTSECT.ORG"));
  EXPECT_FALSE(io.Showed(L"A:\\"));
}

TEST_F(TFileDialogTest, AFolderTypedOrChosenInTheListIsOpenedAndEscCancels) {
  for (int i = 0; i < 12; ++i) io.Keys({key::kBackspace});
  io.Text(L"sub");
  io.Keys({key::kEnter});                        // lists sub/, the name is proposed again
  io.Keys({key::kTab});                          // the list of sub/: ".." only
  io.Keys({key::kEnter});                        // back up
  io.Keys({key::kTab, key::kDown, key::kDown});  // a.bin, copied into the name
  io.Keys({key::kEnter});
  EXPECT_EQ(prompts.FileDialog("Open", "BOOTSECT.ORG", false), (dir_ / "a.bin").string());
  EXPECT_TRUE(io.Showed((dir_ / "sub").wstring()));
  io.Keys({key::kEsc});
  EXPECT_EQ(prompts.FileDialog("Open", "BOOTSECT.ORG", false), std::nullopt);
}

TEST_F(TFileDialogTest, InTheFolderOpenedTheProposedNameIsSelectedAgain) {
  // The folder typed into the name field, and chosen in the list: either way the first key
  // typed afterwards replaces the name proposed there.
  const std::vector<std::vector<TKeyCode>> toSub = {
      {L's', L'u', L'b', key::kEnter},
      {key::kTab, key::kDown, key::kEnter},
  };
  for (const auto& keys : toSub) {
    for (const TKeyCode k : keys) io.Keys({k});
    io.Text(L"new.bin");
    io.Keys({key::kEnter});
    EXPECT_EQ(prompts.FileDialog("Save Bootsector", "BOOTSECT.ORG", true),
              (dir_ / "sub" / "new.bin").string());
    EXPECT_TRUE(io.ScriptDone());
  }
}

TEST_F(TPromptFixture, BeepRingsTheTerminalBell) {
  prompts.Beep();
  EXPECT_EQ(io.Bells(), 1);
}

}  // namespace
}  // namespace veldor::ui

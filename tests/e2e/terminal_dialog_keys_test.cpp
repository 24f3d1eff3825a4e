// Keys in the dialogs as a person presses them: a path typed into the file dialog and Enter
// save there, and in a folder opened there the first key replaces the name proposed again; the Edit
// partition fields show their whole value and the type items keep the arrow keys; Enter in the
// Options list does what OK does; Add and Tag leave the highlight on the line they acted on;
// Install on a disk with nothing to install says what to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "disk/partition_entry.h"
#include "tests/e2e/support/input_fields.h"
#include "tests/e2e/support/install_dialog.h"
#include "tests/e2e/support/main_window_dialogs.h"
#include "tests/e2e/support/message_box.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/support/veldor_session.h"
#include "tests/e2e/terminal_harness.h"
#include "trackzero/track_zero.h"

namespace veldor::e2e {
namespace {

const TPartitionEntry kDos = CylinderEntry(0x06, 0, 19);  // 63..20159
const char* const kBullet = "(\xE2\x80\xA2) ";

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---- The file dialog

// veldor in a scratch folder that holds the disk and a folder "backups", with the install
// dialog open and the disk's partition moved into the menu: Ok then asks for the file of the
// old sector 1.
class TerminalFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(work_.File("backups"));
    WriteImage(image_, PlainDisk({CylinderEntry(0x06, 1, 39)}));
    before_ = ReadTrackZeroBytes(image_);
    TTerminalOptions options;
    options.WorkingDirectory = work_.Path();
    t_ = std::make_unique<TTerminal>(
        VeldorPath(), std::vector<std::string>{"--geometry", GeometryArgument(), image_}, options);
    ASSERT_TRUE(t_->WaitForText("Boottable")) << t_->Dump();
    t_->Settle();
    ASSERT_TRUE(OpenInstallDialog(*t_));
    ASSERT_TRUE(MoveIntoMenu(*t_, 1, "BIGDOS"));
  }

  // Ok, the file named in the file dialog by `name`, then No to the last question: the old
  // sector 1 is in `file` and the dialog stays open.
  void SaveOldSectorAndSayNo(const std::function<void()>& name, const std::string& file) {
    TTerminal& t = *t_;
    t.PressAlt('o');
    ASSERT_TRUE(t.WaitForText("Save Bootsector")) << t.Dump();
    t.Settle();
    name();
    t.Press(TKey::Enter);
    ASSERT_TRUE(t.WaitForText("Activate Boot-Manager now?")) << t.Dump();
    t.Settle();
    EXPECT_EQ(ReadFileBytes(file), std::vector<uint8_t>(before_.begin(), before_.begin() + 512));
    t.Type("n");
    ASSERT_TRUE(t.WaitForTextGone("Activate Boot-Manager now?")) << t.Dump();
    t.Settle();
  }

  // Closes the dialog and veldor: each No left track 0 as it was.
  void CloseAndEnd() {
    ASSERT_TRUE(CancelDroppingMoves(*t_));
    t_->PressAlt('x');
    EXPECT_EQ(t_->WaitForExit(), 0) << t_->Dump();
    EXPECT_EQ(ReadTrackZeroBytes(image_), before_) << "answered No: track 0 stays";
  }

  TTestDir work_;
  const std::string image_ = work_.File("disk.img");
  std::vector<uint8_t> before_;
  std::unique_ptr<TTerminal> t_;
};

TEST_F(TerminalFileDialog, APathTypedIntoItAndEnterSaveThere) {
  TTestDir other;
  std::filesystem::create_directory(other.File("kept"));
  // A path relative to the working directory, then one of another directory: each is the file
  // that Enter in the name field saves, and the installation goes on to its question.
  const std::string absolute = other.File("kept/sector-one.bin");
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"backups/old-sector.bin", work_.File("backups/old-sector.bin")}, {absolute, absolute}};
  for (const auto& [typed, file] : paths) {
    SCOPED_TRACE(typed);
    SaveOldSectorAndSayNo([&] { Retype(*t_, typed, 12); }, file);  // over BOOTSECT.ORG
  }
  EXPECT_FALSE(std::filesystem::exists(work_.File("BOOTSECT.ORG")));
  EXPECT_FALSE(std::filesystem::exists("/BOOTSECT.ORG"));
  CloseAndEnd();
}

TEST_F(TerminalFileDialog, InAFolderOpenedThereTheFirstKeyReplacesTheName) {
  TTerminal& t = *t_;
  // The folder typed over the proposal, then chosen in the list ("../", then "backups/").
  struct TWay {
    const char* What;
    std::function<void()> Open;
    const char* Name;
  };
  const TWay ways[] = {
      {"typed",
       [&] {
         t.Type("backups");
         t.Press(TKey::Enter);
       },
       "typed.bin"},
      {"chosen",
       [&] {
         t.Press(TKey::Tab);
         t.Press(TKey::Down);
         t.Press(TKey::Enter);
       },
       "chosen.bin"},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.What);
    SaveOldSectorAndSayNo(
        [&] {
          way.Open();
          ASSERT_TRUE(t.WaitForText(work_.File("backups"))) << t.Dump();
          t.Settle();
          EXPECT_TRUE(t.Contains("BOOTSECT.ORG")) << "proposed again" << t.Dump();
          t.Type(way.Name);
        },
        work_.File("backups/") + way.Name);
  }
  // Each name replaced the proposal instead of being typed behind it.
  std::set<std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(work_.File("backups")))
    saved.insert(e.path().filename().string());
  EXPECT_EQ(saved, (std::set<std::string>{"chosen.bin", "typed.bin"}));
  CloseAndEnd();
}

TEST_F(TerminalFileDialog, F1ShowsItsHelpOverTheDialogAsItWas) {
  SaveOldSectorAndSayNo(
      [&] {
        EXPECT_TRUE(ShowsHelp(*t_, "Help: Save Bootsector", "a folder opens, a file is taken."));
      },
      work_.File("BOOTSECT.ORG"));
  CloseAndEnd();
}

// ---- Edit partition

// The dialog stands at column 13 of the desktop's row 0 (screen row 1); a field's text begins
// one cell right of the field.
constexpr int kFirstHeadRow = 7, kFirstSectorRow = 8, kFieldTextCol = 13 + 38 + 1;

TEST(TerminalDialogKeys, HeadAndSectorFieldsShowTheirWholeValue) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenEditDialog(t));
  t.Press(TKey::Tab);  // First Track
  t.Press(TKey::Tab);  // First Head
  Retype(t, "255");
  t.Press(TKey::Tab);  // First Sector
  Retype(t, "631");
  t.Settle();
  // Three digits fill each field from its second cell; nothing is scrolled away.
  EXPECT_EQ(t.Text(kFirstHeadRow, kFieldTextCol - 1, 4), " 255") << t.Dump();
  EXPECT_EQ(t.Text(kFirstSectorRow, kFieldTextCol - 1, 4), " 631") << t.Dump();
  // Leaving the field and coming back shows the same.
  t.Press(TKey::Tab);
  t.Press(TKey::BackTab);
  t.Settle();
  EXPECT_EQ(t.Text(kFirstSectorRow, kFieldTextCol - 1, 4), " 631") << t.Dump();

  // What Ok checks is the whole value too: sector 631 is out of range (31 would be stored).
  t.Press(TKey::BackTab);
  Retype(t, "1");
  t.PressAlt('o');
  ASSERT_TRUE(DismissRangeError(t));
  t.Settle();
  EXPECT_EQ(t.Text(kFirstSectorRow, kFieldTextCol - 1, 4), " 631") << "kept as typed" << t.Dump();
  t.PressAlt('c');
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

TEST(TerminalDialogKeys, UpOnTheFirstTypeItemStaysInTheTypeList) {
  TVeldorSession s{InstalledDisk({{CylinderEntry(0x01, 0, 19), "OLD"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenEditDialog(t));
  ASSERT_TRUE(t.Contains(std::string(kBullet) + "01 - FAT 12")) << t.Dump();
  for (int i = 0; i < 7; ++i) t.Press(TKey::Tab);  // past the name and the six address fields
  t.Press(TKey::Up);
  // The list keeps the key: the choice goes round to the last item.
  ASSERT_TRUE(t.WaitForText(std::string(kBullet) + "FF - other")) << t.Dump();
  t.Press(TKey::Down);
  ASSERT_TRUE(t.WaitForText(std::string(kBullet) + "01 - FAT 12")) << t.Dump();
  t.Settle();
  EXPECT_EQ(TrimRight(t.Text(12, kFieldTextCol, 4)), "63") << "Last Sector untouched" << t.Dump();
  t.PressAlt('o');  // FAT 12 again: no question about another type
  ASSERT_TRUE(t.WaitForTextGone("Edit Partitition")) << t.Dump();
  t.Settle();
  EXPECT_FALSE(t.Contains("Enter partition id")) << t.Dump();
  ASSERT_TRUE(s.Save([&] { return ReadMasterBoot(s.Image()).PrimarySlot(1).BootIndicator; }));
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadMasterBoot(s.Image()).PrimarySlot(1).SysType, 0x01);
}

// ---- Options

TEST(TerminalDialogKeys, EnterInTheOptionsListDoesWhatOkDoes) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}, {CylinderEntry(0x07, 20, 39), "NT"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  auto openList = [&] {
    ASSERT_TRUE(OpenOptionsDialog(t));
    t.Press(TKey::BackTab);  // from the autoboot line back to the list, the last control
  };

  // An unused item: Enter refuses as OK does, and the dialog stays.
  openList();
  t.Press(TKey::Down);
  t.Press(TKey::Down);
  ASSERT_TRUE(t.WaitForText(std::string(kBullet) + "unused")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(DismissMessage(t, "You have selected an unused partition as default"));
  t.Settle();
  EXPECT_TRUE(t.Contains("Default Bootpartition")) << t.Dump();

  // The second entry: Enter stores it and closes the dialog; Save writes it.
  t.Press(TKey::Up);
  ASSERT_TRUE(t.WaitForText(std::string(kBullet) + "NT")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("Default Bootpartition")) << t.Dump();
  ASSERT_TRUE(s.Save([&] { return ReadManager(s.Image()).Bytes[0x284] == 1; }));

  // With Save disabled OK cannot be pressed, and neither can Enter press it.
  openList();
  t.Press(TKey::Up);
  ASSERT_TRUE(t.WaitForText(std::string(kBullet) + "DOS 6.22")) << t.Dump();
  ASSERT_TRUE(EnterKeepsOptionsOpenEscCloses(t));
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadManager(s.Image()).Bytes[0x284], 1);
}

// ---- The overview

struct TAreaRow {
  int Row;
  std::string Text;
  std::tuple<int, int, bool> Look;  // colours and reverse of its first character
};

std::vector<TAreaRow> AreaRows(const TTerminal& t) {
  std::vector<TAreaRow> rows;
  const auto title = t.Find("partition overview");
  if (!title) return rows;
  for (int row = title->Row + 1; row < title->Row + 17; ++row) {
    std::string line = TrimRight(t.Text(row, title->Col + 1, 48));
    if (line.empty() || line.find("\xE2\x94\x82") != std::string::npos) break;
    // A blank's foreground does not show (the writer may leave it in any pen), so the look is
    // that of the first character drawn.
    int col = title->Col + 1;
    while (col < title->Col + 48 && t.Cell(row, col).Text == " ") ++col;
    const TCell c = t.Cell(row, col);
    rows.push_back({row, line, {c.Foreground, c.Background, c.Reverse}});
  }
  return rows;
}

// The line drawn unlike all the others: the highlighted one (with three lines or more).
std::optional<int> HighlightedLine(const TTerminal& t) {
  const std::vector<TAreaRow> rows = AreaRows(t);
  std::map<std::tuple<int, int, bool>, std::vector<int>> byLook;
  for (size_t i = 0; i < rows.size(); ++i) byLook[rows[i].Look].push_back(static_cast<int>(i));
  if (rows.size() < 3 || byLook.size() != 2) return std::nullopt;
  for (const auto& [look, lines] : byLook)
    if (lines.size() == 1) return lines[0];
  return std::nullopt;
}

TEST(TerminalDialogKeys, AfterAddTheHighlightStaysOnTheNewPartition) {
  TVeldorSession s{InstalledDisk({{kDos, "DOS 6.22"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenOverview(t));
  t.Press(TKey::Down);  // the free area behind DOS
  t.PressAlt('a');
  ASSERT_TRUE(t.WaitForText("Enter partition size")) << t.Dump();
  t.Settle();
  Retype(t, "10 mb", 10);
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForText("UNKNOWN AS UNKNOWN")) << t.Dump();
  t.Settle();
  const std::vector<TAreaRow> rows = AreaRows(t);
  ASSERT_EQ(rows.size(), 3u) << t.Dump();
  EXPECT_EQ(rows[1].Text, "        10 MB UNKNOWN AS UNKNOWN") << t.Dump();
  EXPECT_EQ(HighlightedLine(t), 1) << t.Dump();
  // Down goes on from there, to the free rest.
  t.Press(TKey::Down);
  ASSERT_TRUE(t.WaitUntil([&] { return HighlightedLine(t) == 2; })) << t.Dump();
  t.PressAlt('c');
  ASSERT_TRUE(t.WaitForTextGone("Add partition...")) << t.Dump();
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

TEST(TerminalDialogKeys, AfterTagTheHighlightStaysOnTheTaggedLine) {
  // Lines: DOS, free, NT, free.
  TVeldorSession s{InstalledDisk({{kDos, "DOS"}, {CylinderEntry(0x07, 40, 49), "NT"}}, {})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  t.PressAlt('d');
  ASSERT_TRUE(t.WaitForText("Dummy partitions...")) << t.Dump();
  t.Settle();
  ASSERT_EQ(AreaRows(t).size(), 4u) << t.Dump();
  ASSERT_EQ(HighlightedLine(t), 0) << t.Dump();
  for (int i = 0; i < 3; ++i) t.Press(TKey::Down);
  ASSERT_TRUE(t.WaitUntil([&] { return HighlightedLine(t) == 3; })) << t.Dump();
  // Tags line i (highlighted), answering the warning that some areas give, until its mark shows.
  auto tag = [&](size_t i) {
    const std::string untagged = AreaRows(t).at(i).Text;
    t.PressAlt('t');
    t.Settle();
    if (t.Contains("Tagging this partition")) {
      t.Press(TKey::Enter);
      ASSERT_TRUE(t.WaitForTextGone("Tagging this partition")) << t.Dump();
    }
    ASSERT_TRUE(t.WaitUntil([&] {
      const auto rows = AreaRows(t);
      return rows.size() == 4 && rows[i].Text.rfind('#', 0) == 0 && rows[i].Text != untagged;
    })) << t.Dump();
    t.Settle();
  };
  tag(3);
  EXPECT_EQ(HighlightedLine(t), 3) << t.Dump();
  // Up from there reaches NT, which is tagged in turn, and the highlight stays on it.
  t.Press(TKey::Up);
  ASSERT_TRUE(t.WaitUntil([&] { return HighlightedLine(t) == 2; })) << t.Dump();
  tag(2);
  EXPECT_EQ(HighlightedLine(t), 2) << t.Dump();
  t.PressAlt('c');
  ASSERT_TRUE(t.WaitForTextGone("Dummy partitions...")) << t.Dump();
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

// ---- Install with nothing to install

TEST(TerminalDialogKeys, InstallOnABlankDiskSaysWhatToDo) {
  TVeldorSession s{PlainDisk({})};
  ASSERT_TRUE(s.WaitForWindow());
  TTerminal& t = s.T();
  ASSERT_TRUE(OpenInstallDialog(t));
  t.PressAlt('o');
  ASSERT_TRUE(t.WaitForText("There is nothing to install")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("fdisk")) << t.Dump();
  EXPECT_FALSE(t.Contains("Save Bootsector")) << t.Dump();
  t.Press(TKey::Enter);
  ASSERT_TRUE(t.WaitForTextGone("There is nothing to install")) << t.Dump();
  t.Settle();
  EXPECT_TRUE(t.Contains("Original boottable")) << "the dialog stays open" << t.Dump();
  t.Press(TKey::Esc);
  ASSERT_TRUE(t.WaitForTextGone("Original boottable")) << t.Dump();
  ASSERT_TRUE(s.Quit());
  EXPECT_EQ(ReadTrackZeroBytes(s.Image()), s.Original());
}

}  // namespace
}  // namespace veldor::e2e

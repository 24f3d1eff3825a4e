// veldor inside a real tmux, with TERM set to xterm-256color as many users' shells set it there:
// tmux keeps a screen of its own and ignores a repeat that follows a character of several
// UTF-8 bytes, so a row drawn that way comes out short and the rows after it slide. The
// buttons' labels and their shadows must each stand in their own row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/run_program.h"
#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/support/test_dir.h"

namespace veldor::e2e {
namespace {

class TmuxServer {
 public:
  TmuxServer() : socket_("veldor-test-" + std::to_string(::getpid())) {}
  ~TmuxServer() { Run({"kill-server"}); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  TCapturedRun Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return RunCaptured(args, {"TERM=xterm", "LC_ALL=C.UTF-8"});
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::istringstream in(Run({"capture-pane", "-p"}).Out);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }

 private:
  std::string socket_;
};

std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return out;
}

TEST(TerminalTmux, UnderXtermSettingsEveryButtonAndItsShadowKeepTheirRows) {
  if (RunCaptured({"tmux", "-V"}).ExitCode != 0)
    GTEST_SKIP() << "tmux is not installed (scripts/install-deps installs it)";
  testing::TTestDir dir;
  const std::string image = dir.File("disk.img");
  WriteImage(image, InstalledDisk({{CylinderEntry(0x06, 0, 19), "DOS 6.22"},
                                   {CylinderEntry(0x07, 20, 39), "Windows NT"}},
                                  {CylinderEntry(0x05, 60, 79)}));
  TmuxServer tmux;
  const std::string command = "env TERM=xterm-256color LANG=C.UTF-8 " + VeldorPath() +
                              " --geometry " + GeometryArgument() + " " + image;
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-x", "80", "-y", "24", command}).ExitCode, 0);

  std::vector<std::string> rows;
  for (int i = 0; i < 100; ++i) {
    rows = tmux.Rows();
    const std::string all = Joined(rows);
    if (all.find("Alt-X Exit") != std::string::npos && all.find("Options") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  rows = tmux.Rows();
  ASSERT_GE(rows.size(), 24u) << Joined(rows);
  EXPECT_NE(rows[2].find("Primary partitiontable"), std::string::npos) << Joined(rows);

  const std::string shadow = "\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580";
  int row = 2;
  for (const char* label : {"Add", "Edit", "Remove", "Reload", "Save", "Dummy", "Install",
                            "DeInstall", "Options", "Exit"}) {
    SCOPED_TRACE(label);
    // Each button two rows below the one before (its shadow between), at the right edge.
    const std::string::size_type at = rows[static_cast<size_t>(row)].find(label);
    ASSERT_NE(at, std::string::npos) << "row " << row << "\n" << Joined(rows);
    EXPECT_NE(rows[static_cast<size_t>(row) + 1].find(shadow), std::string::npos)
        << "row " << row + 1 << "\n"
        << Joined(rows);
    row += 2;
    if (row == 14) ++row;  // the gap between Dummy's and Install's groups
  }
  tmux.Run({"send-keys", "M-x"});
}

}  // namespace
}  // namespace veldor::e2e

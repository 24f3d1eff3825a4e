// veldor started in a terminal on a scratch copy of a test disk, with the steps most end-to-end
// tests begin and end with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/support/test_disks.h"
#include "tests/e2e/terminal_harness.h"

namespace veldor::e2e {

// veldor in a terminal of `cols` columns on an image of the test disks' geometry, started in
// `dir` (where its file dialogs begin), for tests that keep the image and the files beside it
// themselves; waits until `shown` is on the screen and veldor waits for a key.
inline std::unique_ptr<TTerminal> StartVeldorIn(const std::string& dir, const std::string& image,
                                                const std::string& shown, int cols = 80) {
  TTerminalOptions options;
  options.WorkingDirectory = dir;
  options.Cols = cols;
  auto t = std::make_unique<TTerminal>(
      VeldorPath(), std::vector<std::string>{"--geometry", GeometryArgument(), image}, options);
  EXPECT_TRUE(t->WaitForText(shown)) << t->Dump();
  t->Settle();
  return t;
}

class TVeldorSession {
 public:
  explicit TVeldorSession(const TTestDisk& disk, TTerminalOptions options = {}) {
    WriteImage(Image(), disk);
    original_ = ReadTrackZeroBytes(Image());
    terminal_ = std::make_unique<TTerminal>(
        VeldorPath(), std::vector<std::string>{"--geometry", GeometryArgument(), Image()},
        std::move(options));
  }
  std::string Image() const { return dir_.File("disk.img"); }
  TTerminal& T() { return *terminal_; }
  // Track 0 of the image as the test wrote it.
  const std::vector<uint8_t>& Original() const { return original_; }

  // Waits for the main window with both lists filled and the status line drawn.
  ::testing::AssertionResult WaitForWindow() {
    if (!terminal_->WaitForText("Boottable") || !terminal_->WaitForText("Alt-X Exit") ||
        !terminal_->WaitForText(" KB "))
      return ::testing::AssertionFailure() << "no main window:" << terminal_->Dump();
    terminal_->Settle();
    return ::testing::AssertionSuccess();
  }

  // Save, then wait until the image shows it.
  ::testing::AssertionResult Save(const std::function<bool()>& written) {
    terminal_->PressAlt('s');
    if (!terminal_->WaitUntil(written))
      return ::testing::AssertionFailure() << "Save wrote nothing:" << terminal_->Dump();
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult Quit() {
    terminal_->PressAlt('x');
    return Exited();
  }

  // Alt-X with changes not saved: answers Yes to the question, which drops them.
  ::testing::AssertionResult QuitDroppingChanges() {
    terminal_->PressAlt('x');
    return AnswerDropAndExit(*terminal_);
  }

  // The question Exit asks while changes are not saved, answered Yes; then the program ends.
  static ::testing::AssertionResult AnswerDropAndExit(TTerminal& t) {
    if (!t.WaitForText("Exit and drop them?") ||
        !t.WaitForText("The changes to the tables are not saved."))
      return ::testing::AssertionFailure() << "no question before the end:" << t.Dump();
    t.Settle();
    t.Type("y");
    const auto code = t.WaitForExit();
    if (code != 0)
      return ::testing::AssertionFailure()
             << "exit " << (code ? std::to_string(*code) : "none") << t.Dump();
    return ::testing::AssertionSuccess();
  }

 private:
  ::testing::AssertionResult Exited() {
    const auto code = terminal_->WaitForExit();
    if (code != 0)
      return ::testing::AssertionFailure()
             << "exit " << (code ? std::to_string(*code) : "none") << terminal_->Dump();
    return ::testing::AssertionSuccess();
  }

  TTestDir dir_;
  std::vector<uint8_t> original_;
  std::unique_ptr<TTerminal> terminal_;
};

}  // namespace veldor::e2e

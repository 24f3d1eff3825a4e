// A small installed disk for the tests of the Edit partition dialog, the range checks and the
// Options dialog: the program state with a primary table built entry by entry, its name records
// and the upper list's lines, and prompts that record every question and answer OK.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/prompts.h"
#include "app/tables.h"
#include "disk/partition_entry.h"
#include "tests/support/change_images.h"
#include "trackzero/table_lines.h"
#include "trackzero/templates.h"
#include "trackzero/track_zero.h"

namespace veldor::testing {

// 100 cylinders, 16 heads, 63 sectors per track: 100800 sectors, 1008 per cylinder.
inline constexpr TDriveGeometry kSmallGeometry{99, 15, 63};

inline TPartitionEntry EntryOf(const TDriveGeometry& g, int32_t first, int32_t last, uint8_t type,
                               uint8_t bootIndicator = 0x80) {
  TPartitionEntry e;
  e.BootIndicator = bootIndicator;
  e.SysType = type;
  SetEntryRange(g, e, first, last);
  return e;
}

struct TInstalledDisk {
  TProgramState State;

  explicit TInstalledDisk(const TDriveGeometry& g = kSmallGeometry) {
    State.Geometry = g;
    State.Installed = true;
    State.Tables.Load(MasterBootTemplate(), ManagerTemplate());
  }

  // Appends an entry with its name (code page 437 bytes) and takes the table model anew from
  // the images.
  void AddPrimary(const TPartitionEntry& e, const std::string& name) {
    ChangeImages(State.Tables, [&](TMasterBoot& mb, TManagerImage& mi) {
      AppendPrimaryEntry(mb, mi, e);
      SetEntryName(mi, CountPrimaryEntries(mi), name);
    });
    State.Tables.TakeModel(State.Installed);
  }
};

// Every message is answered with OK (all boxes here have that button alone); input boxes are
// answered from a script. An input box with nothing scripted throws, so that a prompt asked
// again and again ends the test instead of hanging it.
class TRecordingPrompts final : public TPrompts {
 public:
  struct TMessage {
    std::string Text;
    TMessageKind Kind;
    TButtons Buttons;
  };
  struct TInput {
    std::string Title, Label, Initial;
    int Limit;
  };

  std::deque<std::optional<std::string>> InputAnswers;
  std::vector<TMessage> Messages;
  std::vector<TInput> Inputs;

  TRecordingPrompts() = default;
  TRecordingPrompts(const TRecordingPrompts&) = delete;
  TRecordingPrompts& operator=(const TRecordingPrompts&) = delete;
  // An answer left over belongs to a question the program never asked.
  ~TRecordingPrompts() override {
    for (const auto& a : InputAnswers)
      ADD_FAILURE() << "input box answer " << (a ? "\"" + *a + "\"" : "a cancel")
                    << " was never asked for";
  }

  TCommand MessageBox(const std::string& text, TMessageKind kind, TButtons buttons) override {
    Messages.push_back({text, kind, buttons});
    return cmOK;
  }
  std::optional<std::string> InputBox(const std::string& title, const std::string& label,
                                      const std::string& initial, int limit) override {
    Inputs.push_back({title, label, initial, limit});
    if (InputAnswers.empty()) throw std::runtime_error("input box asked with no answer left");
    auto answer = InputAnswers.front();
    InputAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> FileDialog(const std::string& title, const std::string&,
                                        bool) override {
    throw std::runtime_error("unexpected file dialog: " + title);
  }
  void Beep() override {}

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : Messages) texts.push_back(m.Text);
    return texts;
  }
};

}  // namespace veldor::testing

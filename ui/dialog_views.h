// The modal dialogs the main window's commands open. Each is a view module (view_*.cpp) over
// behaviour code that tests run without a terminal; each lays out its controls as the layout
// gives them, runs the dialog to its end and returns the command that ended it.
#pragma once

#include "app/management_app.h"
#include "app/partition_mode.h"
#include "app/program_state.h"
#include "app/prompts.h"
#include "ui/command_map.h"
#include "ui/program.h"
#include "ui/views.h"

namespace veldor::ui {

// What every dialog needs: the screen to run on, the program-wide state and the prompts.
struct TViewContext {
  TProgram& Program;
  TProgramState& State;
  TPrompts& Prompts;
};

TCommand ExecEditPartitionDialog(TViewContext& ui, int entry);  // entry 1..N
TCommand ExecOptionsDialog(TViewContext& ui);
TCommand ExecOverviewDialog(TViewContext& ui, TPartitionMode mode);
TCommand ExecInstallDialog(TViewContext& ui);
TCommand ExecAboutBox(TViewContext& ui);

// The dispatcher's dialogs on the screen.
class TScreenDialogs final : public TDialogRunner {
 public:
  explicit TScreenDialogs(TViewContext ui) : ui_(ui) {}

  TAnswer RunEditPartition(int entry) override {
    return AnswerOf(ExecEditPartitionDialog(ui_, entry));
  }
  TAnswer RunPartitionDialog(TPartitionMode mode) override {
    return AnswerOf(ExecOverviewDialog(ui_, mode));
  }
  TAnswer RunInstall() override { return AnswerOf(ExecInstallDialog(ui_)); }
  TAnswer RunOptions() override { return AnswerOf(ExecOptionsDialog(ui_)); }
  TAnswer RunAbout() override { return AnswerOf(ExecAboutBox(ui_)); }
  bool RunDeinstall() override;

 private:
  TViewContext ui_;
};

// A list box showing a list state's lines (code page 437 bytes, as the tables hold them) with
// its focused line, and the list's focused line stored back.
void ShowLines(TListBox& list, const TListState& state);
void StoreFocus(const TListBox& list, TListState& state);
// A main-window list: lines rendered from the tables and the focus kept in the program state.
// Lines and focus as the list shows them already leave it as it is.
void ShowLines(TListBox& list, const TLineList& lines, const TListFocus& focus);
void StoreFocus(const TListBox& list, TListFocus& focus);

// UTF-8 text of the behaviour code as the widgets' wide text, and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace veldor::ui

#include "ui/application.h"

#include <algorithm>

#include "app/program_info.h"
#include "ui/curses_terminal.h"
#include "ui/dialog_views.h"
#include "ui/main_window.h"
#include "ui/prompts.h"
#include "ui/status_info.h"

namespace veldor::ui {

int RunUserInterface(TManagementApp& app, uint64_t diskSizeInSectors) {
  TCursesTerminal terminal;
  TProgram program{terminal, L"Veldor by " + Wide(kCredit)};

  app.LoadTrackZeroAndPrepare();
  TProgramState& state = app.State();
  // Beside "Alt-X Exit", in the room the line has at each redraw (the terminal may be
  // resized).
  // Changes not yet saved are marked in front of the disk's text.
  program.SetStatusInfo([&state, diskSizeInSectors](int room) {
    const std::wstring mark = state.Unsaved ? std::wstring(kUnsavedMark) + L"  " : L"";
    const int left = room - static_cast<int>(mark.size());
    return mark + StatusInfo(state.DiskName, diskSizeInSectors, state.Geometry,
                             state.ReadOnly != TReadOnly::No, std::max(left, 0));
  });

  TMainWindow window{state};
  TScreenPrompts prompts{program};
  TScreenDialogs dialogs{TViewContext{program, state, prompts}};
  window.OnCommand = [&](TAction command) {
    const TAfterCommand after = app.HandleCommand(command, prompts, dialogs);
    // What the command confirms stays in the status line until the next key.
    program.SetNotice(Wide(state.Notice));
    state.Notice.clear();
    if (after == TAfterCommand::Quit) program.Quit();
  };
  program.Run(window, [&] { app.ReportStartProblems(prompts); });
  return 0;
}

}  // namespace veldor::ui

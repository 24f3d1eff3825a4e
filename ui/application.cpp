#include "ui/application.h"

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
  program.SetStatusInfo([&state, diskSizeInSectors](int room) {
    return StatusInfo(state.DiskName, diskSizeInSectors, state.Geometry,
                      state.ReadOnly != TReadOnly::No, room);
  });

  TMainWindow window{state};
  TScreenPrompts prompts{program};
  TScreenDialogs dialogs{TViewContext{program, state, prompts}};
  window.OnCommand = [&](TCommand command) {
    if (app.HandleCommand(command, prompts, dialogs) == TAfterCommand::Quit) program.Quit();
  };
  program.Run(window, [&] { app.ReportStartProblems(prompts); });
  return 0;
}

}  // namespace veldor::ui

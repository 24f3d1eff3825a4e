#include "app/view_application.h"

#include <final/final.h>

#include "app/view_dialogs.h"
#include "app/view_main_window.h"
#include "app/view_toolkit.h"

namespace veldor {

int RunUserInterface(TManagementApp& app, const char* programPath) {
  // FINAL CUT parses its own options from the command line: it sees none of ours. It is told
  // not to ask the terminal for its font and title, which the program never uses and which
  // costs a round of terminal queries (about 300 ms) before the first screen.
  char noDataRequest[] = "--no-terminal-data-request";
  char* argv[] = {const_cast<char*>(programPath), noDataRequest, nullptr};
  int argc = 2;
  finalcut::FApplication fapp{argc, argv};
  fapp.setColorTheme<TVeldorTheme>();

  app.LoadTrackZeroAndPrepare();
  TProgramState& state = app.State();

  TMainWindow window{&fapp, state};
  TFinalCutPrompts prompts{&window};
  TFinalCutDialogs dialogs{TUiContext{&window, state, prompts}};
  state.ListsChanged = [&window] { window.ShowLists(); };
  window.OnCommand = [&](TCommand command) {
    if (app.HandleCommand(command, prompts, dialogs) == TAfterCommand::Quit)
      finalcut::FApplication::getApplicationObject()->quit();
  };

  finalcut::FWidget::setMainWidget(&window);
  window.show();
  window.focusFirstChild();
  window.redraw();
  app.ReportStartProblems(prompts);
  const int code = fapp.exec();
  state.ListsChanged = nullptr;
  return code;
}

}  // namespace veldor

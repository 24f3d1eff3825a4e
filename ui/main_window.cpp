#include "ui/main_window.h"

#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TMainWindow::TMainWindow(TProgramState& state) : TDialog({0, 0, 80, 23}, L""), state_(state) {
  const std::pair<TButton*, TCommand> buttons[] = {
      {&add_, cmAdd},         {&edit_, cmEdit},           {&remove_, cmRemove},
      {&reload_, cmReload},   {&save_, cmSave},           {&dummy_, cmDummy},
      {&install_, cmInstall}, {&deinstall_, cmDeinstall}, {&options_, cmOptions},
      {&exit_, cmQuit}};
  for (const auto& [button, command] : buttons) {
    Insert(*button);
    if (command != cmQuit)
      button->Bind([&commands = state_.Commands, command] { return commands.IsEnabled(command); });
    const TCommand c = command;
    button->OnPress = [this, c] { Issue(c); };
  }
  Insert(primaryList_);
  Insert(primaryLabel_);
  Insert(bootList_);
  Insert(bootLabel_);
  primaryList_.OnMove = [this] { StoreFocus(primaryList_, state_.PrimaryList); };
  bootList_.OnMove = [this] { StoreFocus(bootList_, state_.BootList); };
  // F10 and Alt-X of the two lines.
  OnStatusCommand = [this](TCommand c) { Issue(c); };
  Help = help::kMainWindow;
  ShowLists();
  FocusNext();
}

void TMainWindow::ShowLists() {
  ShowLines(primaryList_, PrimaryLines(state_.Tables.Model()), state_.PrimaryList);
  ShowLines(bootList_, BootLines(state_.Tables.Model()), state_.BootList);
}

void TMainWindow::Issue(TCommand command) {
  StoreFocus(primaryList_, state_.PrimaryList);
  StoreFocus(bootList_, state_.BootList);
  if (OnCommand) OnCommand(command);
}

}  // namespace veldor::ui

/*
 * Ties the buttons and lists to the program state. A press or a status-line command becomes an
 * action passed to OnCommand; list movement is stored in the state, and ShowLists brings tables
 * and focus back from there.
 */
#include "ui/main_window.h"

#include "ui/command_map.h"
#include "ui/dialog_views.h"
#include "ui/help_texts.h"

namespace veldor::ui {

TMainWindow::TMainWindow(TProgramState& state) : TDialog({0, 0, 80, 23}, L""), state_(state) {
  const std::pair<TButton*, TAction> buttons[] = {
      {&add_, TAction::Add},         {&edit_, TAction::Edit},
      {&remove_, TAction::Remove},   {&reload_, TAction::Reload},
      {&save_, TAction::Save},       {&dummy_, TAction::Dummy},
      {&install_, TAction::Install}, {&deinstall_, TAction::Deinstall},
      {&options_, TAction::Options}, {&exit_, TAction::Quit}};
  for (const auto& [button, action] : buttons) {
    Insert(*button);
    // Copied because a lambda cannot capture a structured binding before C++20.
    const TAction a = action;
    // Exit is left unbound, so no command state can grey it.
    if (a != TAction::Quit)
      button->Bind([&commands = state_.Commands, a] { return commands.IsEnabled(a); });
    button->OnPress = [this, a] { Issue(a); };
  }
  Insert(primaryList_);
  Insert(primaryLabel_);
  Insert(bootList_);
  Insert(bootLabel_);
  primaryList_.OnMove = [this] { StoreFocus(primaryList_, state_.PrimaryList); };
  bootList_.OnMove = [this] { StoreFocus(bootList_, state_.BootList); };
  // F10 and Alt-X of the two lines.
  OnStatusCommand = [this](TCommand c) {
    // A command that stands for no action is dropped.
    if (const std::optional<TAction> action = ActionOf(c)) Issue(*action);
  };
  Help = help::kMainWindow;
  ShowLists();
  FocusNext();
}

void TMainWindow::ShowLists() {
  ShowLines(primaryList_, PrimaryLines(state_.Tables.Model()), state_.PrimaryList);
  ShowLines(bootList_, BootLines(state_.Tables.Model()), state_.BootList);
}

void TMainWindow::Issue(TAction action) {
  // Both focused lines are stored first, so that the command's handler finds the current ones in
  // the state.
  StoreFocus(primaryList_, state_.PrimaryList);
  StoreFocus(bootList_, state_.BootList);
  if (OnCommand) OnCommand(action);
}

}  // namespace veldor::ui

#include "app/command_state.h"

namespace veldor {

void UpdateCommands(TProgramState& state) {
  const bool installed = state.Installed;
  const bool entry = installed && state.Tables.PrimaryCount() > 0;
  state.Commands.Assign({{TAction::Add, installed},
                         {TAction::Edit, entry},
                         {TAction::Remove, entry},
                         {TAction::Reload, installed && state.ReloadOffered},
                         {TAction::Save, installed && state.SaveOffered},
                         {TAction::Dummy, installed},
                         {TAction::Install, true},
                         {TAction::Deinstall, installed},
                         {TAction::Options, true},
                         {TAction::About, true},
                         {TAction::Quit, true}});
}

void TablesChanged(TProgramState& state) {
  state.SaveOffered = true;
  state.ReloadOffered = true;
  state.Unsaved = true;
  UpdateCommands(state);
}

void OfferReload(TProgramState& state) {
  state.ReloadOffered = true;
  UpdateCommands(state);
}

}  // namespace veldor

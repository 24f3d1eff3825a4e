#include "app/command_state.h"

namespace veldor {

void UpdateCommands(TProgramState& state) {
  const bool installed = state.Installed;
  const bool entry = installed && state.Tables.PrimaryCount() > 0;
  state.Commands.Assign({{cmAdd, installed},
                         {cmEdit, entry},
                         {cmRemove, entry},
                         {cmReload, installed && state.ReloadOffered},
                         {cmSave, installed && state.SaveOffered},
                         {cmDummy, installed},
                         {cmInstall, true},
                         {cmDeinstall, installed},
                         {cmOptions, true},
                         {cmAbout, true},
                         {cmQuit, true}});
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

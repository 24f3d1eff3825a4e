// The program's commands as the behaviour code decides about them: which are enabled
// (app/command_state.h) and what each does (app/management_app.h). The terminal layer turns its
// buttons and keys into these.
#pragma once

namespace veldor {

enum class TAction {
  Add,
  Edit,
  Remove,
  Reload,
  Save,
  Dummy,
  Install,
  Deinstall,
  Options,
  About,
  Quit,
};

}  // namespace veldor

// The user interface of the program: FINAL CUT's application, the theme, the main window and
// the event loop, around the application object.
#pragma once

#include "app/management_app.h"

namespace veldor {

// Runs the program's screen until it ends; returns the exit code. The application's geometry
// has been read; track 0 is read here, once the user interface exists. programPath is the only
// argument FINAL CUT sees.
int RunUserInterface(TManagementApp& app, const char* programPath);

}  // namespace veldor

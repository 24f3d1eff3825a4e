// The program's screen: the terminal, the top-row and status lines, the main window and the
// event loop, around the application object.
#pragma once

#include <cstdint>

#include "app/management_app.h"

namespace veldor::ui {

// The status line's mark of changes that are not saved yet.
inline constexpr const wchar_t* kUnsavedMark = L"unsaved";

// Runs the program's screen until it ends; returns the exit code. The application's geometry
// has been read; track 0 is read here, once the screen exists. The disk's size is for the
// status line.
int RunUserInterface(TManagementApp& app, uint64_t diskSizeInSectors);

}  // namespace veldor::ui

// Keeps the keyboard in a modal dialog across the message and input boxes one of its commands
// shows. When such a box closes, FINAL CUT makes the box's parent, the main window, the active
// window again although the dialog is still open; once the dialog then ends, no control of the
// main window has the focus and the keyboard does nothing until the user clicks.
#pragma once

#include <final/final.h>

#include <utility>

namespace veldor {

// Runs the command; if the dialog is still shown afterwards, makes it the active window again
// and gives the focus back to the control that had it.
template <typename TCommandStep>
void KeepingFocus(finalcut::FDialog& dialog, TCommandStep&& step) {
  finalcut::FWidget* const had = finalcut::FWidget::getFocusWidget();
  std::forward<TCommandStep>(step)();
  if (!dialog.isShown()) return;
  finalcut::FWindow::setActiveWindow(&dialog);
  if (had != nullptr && dialog.isChild(had))
    had->setFocus();
  else
    dialog.focusFirstChild();
  dialog.redraw();
}

}  // namespace veldor

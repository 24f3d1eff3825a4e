// The program-wide state every command and dialog works on: the disk, its geometry, the tables
// (the two track-0 images and the model the dialogs edit, owned by app/tables.h), the installed
// flag, the focused lines of the main window's two lists, and the enabled commands, which
// follow from the rest (app/command_state.h).
#pragma once

#include <functional>
#include <string>

#include "app/command_set.h"
#include "app/read_only.h"
#include "app/tables.h"
#include "disk/geometry.h"
#include "disk/sector_disk.h"
#include "trackzero/table_lines.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {

// A list of a dialog as its view shows it: its lines, rendered from the dialog's data, and the
// focused line.
struct TListState {
  TLineList Lines;
  int Focused = 0;  // index of the focused line; 0 when the list is empty
};

// A list of the main window: its lines are rendered from the tables at each redraw, so only the
// focused line is kept.
struct TListFocus {
  int Focused = 0;  // index of the focused line; 0 when the list is empty
};

struct TProgramState {
  // The disk, and the one way to track 0 on it: every read of track 0 and every write.
  TTrackZeroWriter TrackZero;
  // The disk as the user named it, for messages.
  std::string DiskName;
  TDriveGeometry Geometry;
  // The images and the model of the tables; PrimaryList and BootList show the model.
  TTables Tables;
  bool Installed = false;
  // False while the images on hand did not come from a successful read of track 0: Save then
  // refuses to write them back.
  bool TrackZeroReadOk = false;
  // Whether and why the disk is open for reading only; Save, Install and Deinstall then
  // refuse with a message.
  TReadOnly ReadOnly = TReadOnly::No;
  TListFocus PrimaryList;
  TListFocus BootList;
  // Whether Save and Reload are offered while the boot manager is installed: both once the
  // tables in memory were changed, and both right after start-up; Reload drops both (and
  // offers itself again when its read failed); Save drops its own.
  bool SaveOffered = false;
  bool ReloadOffered = false;
  TCommandSet Commands;
  // The tables or options in memory were changed since track 0 was last read or written:
  // leaving or reloading asks first, and the status line says so.
  bool Unsaved = false;
  // A short confirmation of what a command did (Save, Install), for the status line; the
  // terminal layer takes it after the command and shows it until the next key.
  std::string Notice;
  // After a successful write of track 0: asks the kernel to reread a block device's table.
  // Returns a warning text, or empty. Unset for backends that need nothing.
  std::function<std::string()> AfterTrackZeroWritten;
};

}  // namespace veldor

// The program-wide state every command and dialog works on: the disk, its geometry, the two
// track-0 images, the installed flag, the model of the two tables (the working copy that the
// dialogs edit, app/table_edits.h), the lines of the main window's two lists rendered from it,
// and the enabled commands, which follow from the rest (app/command_state.h).
#pragma once

#include <functional>
#include <string>

#include "app/command_set.h"
#include "app/read_only.h"
#include "app/table_model.h"
#include "disk/geometry.h"
#include "disk/sector_disk.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/table_lines.h"

namespace veldor {

// A list as a view shows it: its lines, rendered from a model, and the focused line.
struct TListState {
  TLineList Lines;
  int Focused = 0;  // index of the focused line; 0 when the list is empty
};

struct TProgramState {
  TSectorDisk* Disk = nullptr;
  // The disk as the user named it, for messages.
  std::string DiskName;
  TDriveGeometry Geometry;
  TMasterBoot MasterBoot;
  TManagerImage Manager;
  bool Installed = false;
  // False while the images on hand did not come from a successful read of track 0: Save then
  // refuses to write them back.
  bool TrackZeroReadOk = false;
  // The tables in memory; PrimaryList and BootList show them.
  TTableModel Tables;
  // Whether and why the disk is open for reading only; Save, Install and Deinstall then
  // refuse with a message.
  TReadOnly ReadOnly = TReadOnly::No;
  TListState PrimaryList;
  TListState BootList;
  // Whether Save and Reload are offered while the boot manager is installed: both once the
  // tables in memory were changed, and both right after start-up; Reload drops both (and
  // offers itself again when its read failed); Save drops its own.
  bool SaveOffered = false;
  bool ReloadOffered = false;
  TCommandSet Commands;
  // Called when the lines of a list were replaced, so that the views show them again.
  std::function<void()> ListsChanged;
  // After a successful write of track 0: asks the kernel to reread a block device's table.
  // Returns a warning text, or empty. Unset for backends that need nothing.
  std::function<std::string()> AfterTrackZeroWritten;

  void NotifyListsChanged() {
    if (ListsChanged) ListsChanged();
  }
};

}  // namespace veldor

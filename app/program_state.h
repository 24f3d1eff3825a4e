// The program-wide state every command and dialog works on: the disk, its geometry, the two
// track-0 images, the installed flag, the lines of the main window's two lists (the working
// copy of the tables that the views show and the dialogs read back) and the enabled commands.
#pragma once

#include <functional>
#include <string>

#include "app/command_set.h"
#include "disk/geometry.h"
#include "disk/sector_disk.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/table_lines.h"

namespace veldor {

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
  TListState PrimaryList;
  TListState BootList;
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

#include "app/refresh.h"

#include <cassert>

#include "app/command_state.h"

namespace veldor {

TTrackZeroStatus RefreshFromDisk(TProgramState& state, TRefreshCause cause) {
  assert(state.TrackZero.HasDisk());
  const TTrackZeroStatus status = state.Tables.Read(state.TrackZero);
  state.TrackZeroReadOk = status.Ok();
  if (cause != TRefreshCause::Reload) state.Installed = state.Tables.ManagerInstalled();

  switch (cause) {
    case TRefreshCause::StartUp:
      // An installed boot manager can be written back, or read again, from the start.
      state.SaveOffered = state.ReloadOffered = state.Installed;
      break;
    case TRefreshCause::Reload:
      // A failed read leaves Reload: it is the way to get images that Save may write.
      state.SaveOffered = false;
      state.ReloadOffered = !status.Ok();
      break;
    case TRefreshCause::InstallClosed:
      // Save writes the boot manager the dialog found or put there; Reload stays as it was
      // unless the read failed.
      state.SaveOffered = state.Installed;
      state.ReloadOffered = state.Installed && (state.ReloadOffered || !status.Ok());
      break;
  }

  // The tables in memory are the disk's once more.
  state.Unsaved = false;
  state.PrimaryList.Focused = 0;
  state.BootList.Focused = 0;
  state.Tables.TakeModel(state.Installed);
  UpdateCommands(state);
  return status;
}

}  // namespace veldor

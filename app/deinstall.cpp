#include "app/deinstall.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>

#include "app/command_state.h"
#include "app/deinstall_checks.h"
#include "app/disk_texts.h"
#include "app/track_zero_commands.h"
#include "trackzero/pairing_record.h"
#include "trackzero/track_zero.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {
namespace {

constexpr size_t kSignatureOffset = 510;

constexpr int kWaitForDataMs = 3000;

// Reads the first 512 bytes and closes fd. A descriptor without O_NONBLOCK simply blocks on
// regular files, which never wait; with it, data that has not arrived is waited for a while.
std::optional<std::array<uint8_t, 512>> ReadSector(int fd) {
  std::array<uint8_t, 512> sector{};
  size_t got = 0;
  while (got < sector.size()) {
    const ssize_t n = ::read(fd, sector.data() + got, sector.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, kWaitForDataMs) <= 0) break;
      continue;
    }
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got < sector.size()) return std::nullopt;
  return sector;
}

void Error(TPrompts& prompts, const std::string& text) {
  prompts.MessageBox(text, TMessageKind::Error, TButtons::Ok);
}

}  // namespace

std::optional<std::array<uint8_t, 512>> ReadBootSectorFile(const std::string& path) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  return ReadSector(fd);
}

std::optional<std::array<uint8_t, 512>> ReadConfirmedBootSector(const std::string& path,
                                                                const TFileLookup& lookup) {
  const int fd = OpenConfirmedFile(path, O_RDONLY, lookup);
  if (fd < 0) return std::nullopt;
  return ReadSector(fd);
}

bool Deinstall(TProgramState& state, TPrompts& prompts) {
  if (prompts.MessageBox("Deinstalling VELDOR? Are You SURE?", TMessageKind::Warning,
                         TButtons::YesNoCancel) != TAnswer::Yes)
    return false;
  const auto name = prompts.FileDialog("Enter name of saved bootsector", "A:\\BOOTSECT.ORG", false);
  if (!name) return false;
  // Anything but a regular file is read only after a question that names what it is.
  const TFileLookup source = LookUpFile(*name);
  const bool special =
      source.Kind != TFileKind::Regular && source.Kind != TFileKind::Missing &&
      source.Kind != TFileKind::Directory &&
      !(source.Kind == TFileKind::SymbolicLink && source.TargetKind == TFileKind::Missing);
  if (special && prompts.MessageBox(*name + " is " + DescribeLookup(source) +
                                        ", not a regular file. Read the saved boot sector from it?",
                                    TMessageKind::Warning, TButtons::YesNoCancel) != TAnswer::Yes)
    return false;
  const auto sector = special ? ReadConfirmedBootSector(*name, source) : ReadBootSectorFile(*name);
  if (!sector || (*sector)[kSignatureOffset] != 0x55 || (*sector)[kSignatureOffset + 1] != 0xAA) {
    Error(prompts, "This is not a valid bootsector!");
    return false;
  }
  TMasterBoot saved;
  std::copy(sector->begin(), sector->end(), saved.Bytes.begin());
  if (HoldsOwnLoader(saved)) {
    Error(prompts, OwnLoaderRefusalText(*name));
    return false;
  }
  // What the sector holds and what leaves the tables, in the question that writes it.
  const bool losing = !PartitionsLeavingEveryTable(state, saved).empty();
  if (prompts.MessageBox(
          SavedSectorOverview(state, *name, saved) + "\nClick \"YES\" to write bootsector!",
          losing ? TMessageKind::Warning : TMessageKind::Confirmation,
          TButtons::YesNoCancel) != TAnswer::Yes)
    return false;

  assert(state.TrackZero.HasDisk());
  // Sector 5 first says that a deinstall is under way: once sector 1 is restored, a program
  // stopped before sectors 2 to 5 are cleared leaves a track 0 that the next start recognises
  // and completes. The record lies in bytes the boot manager never reads.
  // Sector 5 also holds the end of the boot manager's code: it is written back as read.
  TManagerImage current = state.Tables.Manager();
  if (!state.TrackZeroReadOk) {
    if (const uint8_t read = state.TrackZero.Read(kPairingRecordSector, 1,
                                                  ManagerSector(current, kPairingRecordSector));
        read != kStatusOk) {
      Error(prompts, "Sector 5 could not be written (" + DiskStatusText(read) +
                         "). Nothing was changed; the boot manager is still installed.");
      return false;
    }
  }
  // Sectors 2 to 5 are cleared in order and no further than the first failure, so that the disk
  // holds exactly what was written up to it: a failure at sector 2 leaves the whole boot manager
  // as it was, and once sector 2 is cleared the installed test fails.
  const TPlanOutcome o = state.TrackZero.CarryOut(RemovalPlan(*sector, current));
  constexpr int kAnnounced = 1, kRestored = 2;  // writes made once sectors 5, then 1 went out
  if (!o.Ok() && o.Written < kRestored) {
    if (o.Refused() && o.Written < kAnnounced) {
      OfferReload(state);
      Error(prompts, TrackZeroChangedText(state.DiskName, false));
      return false;
    }
    // Sectors 1 to 4 stay as they are, so the installed boot manager still starts.
    Error(prompts, std::string(o.Written == kAnnounced ? "Writing sector 1 failed ("
                                                       : "Sector 5 could not be written (") +
                       DiskStatusText(o.Status) +
                       "). Nothing was changed; the boot manager is still installed.");
    if (o.Refused()) OfferReload(state);
    return false;
  }
  const std::string failed =
      o.Ok() ? "" : "sector " + std::to_string(o.FailedSector) + ": " + DiskStatusText(o.Status);
  if (state.AfterTrackZeroWritten) {
    if (const std::string warning = state.AfterTrackZeroWritten(); !warning.empty())
      prompts.MessageBox(warning, TMessageKind::Warning, TButtons::Ok);
  }
  if (!failed.empty()) {
    Error(prompts,
          "Clearing sectors 2 to 5 failed (" + failed +
              "). Sector 1 was restored from the file, so the disk starts as before "
              "the installation, but the boot manager is not cleared from the failed sector on.");
    return false;
  }
  prompts.MessageBox("VELDOR deinstall! Please reboot!", TMessageKind::Information, TButtons::Ok);
  return true;
}

}  // namespace veldor

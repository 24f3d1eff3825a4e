// Recognises a track 0 that a program stopped between its writes left half-written, from the
// pairing record in sector 5, and says which sector writes make it whole again: the ones the
// stopped write still owed, in the order it would have made them.
#pragma once

#include <cstdint>
#include <vector>

#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"
#include "trackzero/track_zero_writer.h"

namespace veldor {

enum class THalfWritten {
  None,                  // whole, or nothing to compare with (no record, not installed)
  SectorOneMissing,      // sectors 2 to 5 are whole; sector 1 lacks their loader or primary
                         // table
  ManagerPartlyWritten,  // sectors 2 to 5 mix two writes; sector 1 may lag behind as well
  RemovalInterrupted,    // a deinstall restored sector 1 but did not clear sectors 2 to 5
  CannotComplete,        // half-written, but the missing sectors cannot be rebuilt here
  // Sectors 2 to 5 are the record's, but sector 1 is neither the one its write left nor the one
  // that write replaced: another program (a partitioning tool, a boot loader's installer, a
  // saved boot sector written back by hand) wrote it since. Nothing is to be written over it.
  ChangedByAnotherProgram,
  // Only sector 5 holds the stopped write: its record names another primary table than sector
  // 1's, which makes the boot manager refuse every entry. Sector 5 is stamped again with the
  // record of what sectors 1 to 4 hold, the configuration from before the write.
  RecordAhead,
};

// True for the states that a program stopped between its writes leaves.
bool IsHalfWritten(THalfWritten state);

struct TTrackZeroFinding {
  THalfWritten State = THalfWritten::None;
  std::vector<TSectorWrite> Writes;  // what makes track 0 whole, in this order (a plan of
                                     // these sectors)
};

// Looks at track 0 as read. Sectors that the record cannot account for are rebuilt from the
// embedded templates, and only when the record's CRCs confirm the result.
TTrackZeroFinding CheckTrackZero(const TMasterBoot& mb, const TManagerImage& mi);

}  // namespace veldor

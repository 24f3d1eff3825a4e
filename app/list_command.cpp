#include "app/list_command.h"

#include "app/disk_listing.h"
#include "app/disk_texts.h"
#include "app/management_app.h"
#include "app/program_info.h"
#include "disk/image_disk.h"

namespace veldor {

int ListDisk(const TCommandLine& line, std::ostream& out, std::ostream& err) {
  TDiskOpenError error;
  auto disk = ImageDisk::Open(line.DiskPath, line.Geometry, error, ImageDisk::TAccess::ReadOnly,
                              LockRequestOf(line, err));
  if (!disk) {
    err << kProgramName << ": " << DiskOpenErrorText(line.DiskPath, error) << "\n";
    return kExitUsage;
  }
  // A geometry that reaches past the disk is a wrong argument, as on the screen's way in.
  if (line.Geometry) {
    const std::string beyond = CapacityProblem(*line.Geometry, disk->SizeInSectors());
    if (!beyond.empty()) {
      err << kProgramName << ": " << line.DiskPath << ": " << beyond << "\n";
      return kExitUsage;
    }
  }
  const std::string notice = disk->GeometryCut() ? GeometryCutText(*disk->GeometryCut()) : "";
  if (!notice.empty()) err << kProgramName << ": " << line.DiskPath << ": " << notice << "\n";
  TManagementApp app{*disk, line.DiskPath};
  app.ReadGeometry();
  app.LoadTrackZeroAndPrepare();
  if (!app.StartReadStatus().Ok()) {
    err << kProgramName << ": " << line.DiskPath << ": cannot read track 0 ("
        << TrackZeroStatusText(app.StartReadStatus()) << ")\n";
    return kExitFailed;
  }
  const TDiskFacts facts{line.DiskPath, disk->SizeInSectors(), disk->IsBlockDevice(),
                         disk->GeometrySource(), notice};
  out << (line.Json ? ListingJson(facts, app.State()) : ListingText(facts, app.State()));
  out.flush();
  if (!out) {
    err << kProgramName << ": the listing could not be written\n";
    return kExitFailed;
  }
  return ListsHalfWrittenTrackZero(app.State()) ? kExitFailed : kExitOk;
}

}  // namespace veldor

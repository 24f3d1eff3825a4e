/*
 * Turns the values the lower layers report (enumerations, errno numbers, status bytes, lookup
 * results) into English text, without touching the disk. DiskOpenErrorText is the widest of them:
 * it puts the path in front and hands the cases with details of their own to DescribeHolder,
 * RefusedFormatText, VhdFaultText and GeometryProblem. Several functions return an empty string
 * when there is nothing to report, so a caller can test the text itself. The switches over
 * enumerations have no default label but a return behind them, which lets a compiler point out an
 * enumerator that has no case.
 */
#include "app/disk_texts.h"

#include <cstdio>
#include <cstring>

namespace veldor {
namespace {

// The error number is a parameter because errno itself may have changed since the call that
// failed. The text strerror returns can be overwritten by a later call; it is copied into the
// result at once.
std::string SystemReason(const std::string& path, const char* what, int errorNumber) {
  return path + ": " + what + ": " + std::strerror(errorNumber);
}

}  // namespace

// A Pid of 0 stands for a holder whose process is not known, and Command is then not looked at.
// With pid 12 and no command the text is "a program (pid 12)".
std::string DescribeHolder(const TDiskHolder& holder) {
  std::string who;
  if (holder.Pid != 0)
    who = (holder.Command.empty() ? std::string("a program") : holder.Command) + " (pid " +
          std::to_string(holder.Pid) + ")";
  else
    who = holder.Qemu ? "a program" : "another program";
  // Added to either form, so an unknown holder with Qemu set reads "a program, which holds QEMU's
  // image locks on it".
  if (holder.Qemu) who += ", which holds QEMU's image locks on it";
  return who;
}

// Problem decides which other members of the error are read: Errno for failed system calls, Holder
// for InUse, Container, Vhd, Size or Geometry for their own cases. Whoever fills in the error has
// to set the member that belongs to its Problem.
std::string DiskOpenErrorText(const std::string& path, const TDiskOpenError& e) {
  switch (e.Problem) {
    case TDiskProblem::None:
      break;
    case TDiskProblem::CannotOpen:
      return SystemReason(path, "cannot open the disk", e.Errno);
    case TDiskProblem::CannotExamine:
      return SystemReason(path, "cannot examine the disk", e.Errno);
    case TDiskProblem::CannotReadSize:
      return SystemReason(path, "cannot read the size of the block device", e.Errno);
    case TDiskProblem::NotADiskFile:
      return path + ": not a disk image file or a block device";
    case TDiskProblem::CannotUse:
      return SystemReason(path, "cannot use the disk", e.Errno);
    case TDiskProblem::Empty:
      return path + ": the disk is empty";
    case TDiskProblem::InUse:
      return path + ": the disk is in use by " + DescribeHolder(e.Holder) +
             "; nothing was read or written (end that program first, or give --lock=no)";
    case TDiskProblem::CannotLock:
      return SystemReason(path, "cannot lock the disk", e.Errno) +
             " (--lock=no uses it without a lock)";
    case TDiskProblem::CannotRead:
      return SystemReason(path, "cannot read the disk", e.Errno);
    case TDiskProblem::ContainerRefused:
      // The path goes in twice, once as the start of the line and once for the command that
      // RefusedFormatText suggests.
      return path + ": " + RefusedFormatText(e.Container, path);
    case TDiskProblem::VhdUnusable:
      return path + ": " + VhdFaultText(e.Vhd);
    case TDiskProblem::SizeNotWholeSectors:
      return path + ": the size (" + std::to_string(e.Size) +
             " bytes) is not a multiple of 512 bytes";
    case TDiskProblem::CannotReadSectorOne:
      return SystemReason(path, "cannot read sector 1", e.Errno);
    case TDiskProblem::UnusableGeometry:
      // Counts on counts that CheckGeometry refuses; for accepted ones GeometryProblem is empty
      // and no reason would follow the path. The hint about --geometry is added only to guessed
      // counts, as a user who gave them knows the option already.
      return path + ": " + GeometryProblem(e.Geometry) +
             (e.GeometryGiven ? "" : " (guessed from the size; give one with --geometry C,H,S)");
  }
  // Reached with None and with a value outside the enumeration, so the caller gets a line in those
  // cases too.
  return path + ": cannot be used";
}

namespace {

// Returns the part of the sentence after "this is". VhdWithoutFooter needs no name because
// RefusedFormatText answers it before calling here; None shares the general wording at the end.
const char* RefusedFormatName(TRefusedFormat format) {
  switch (format) {
    case TRefusedFormat::None:
    case TRefusedFormat::VhdWithoutFooter:
      break;
    case TRefusedFormat::Qcow:
      return "a qcow image";
    case TRefusedFormat::Qcow2:
      return "a qcow2 image";
    case TRefusedFormat::Qed:
      return "a QED image";
    case TRefusedFormat::Vdi:
      return "a VirtualBox VDI image";
    case TRefusedFormat::VmdkSparse:
      return "a VMDK image (sparse extent)";
    case TRefusedFormat::VmdkEsxSparse:
      return "a VMDK image (ESX sparse extent)";
    case TRefusedFormat::VmdkDescriptor:
      return "a VMDK descriptor (the disk lies in the extent files it names)";
    case TRefusedFormat::Vhdx:
      return "a VHDX image";
    case TRefusedFormat::Parallels:
      return "a Parallels image";
    case TRefusedFormat::BochsGrowing:
      return "a Bochs growing image";
  }
  return "an image of another format";
}

}  // namespace

std::string RefusedFormatText(TRefusedFormat format, const std::string& path) {
  // Handled before the general sentence, which would say that the file is no VHD image and advise
  // a conversion.
  if (format == TRefusedFormat::VhdWithoutFooter)
    return "this is a VHD image whose footer at the end of the file is missing (the file is cut "
           "off or damaged); it was left untouched";
  // The first operand is made a std::string because two C strings cannot be joined with +.
  return std::string("this is ") + RefusedFormatName(format) +
         ", not a raw, VHD or HDI disk image; it was left untouched. For a raw view use "
         "`qemu-img convert -O raw " +
         path + " disk.raw`, or qemu-storage-daemon with --export type=fuse";
}

std::string VhdFaultText(const TVhdError& e) {
  // What Value means depends on Fault: a disk type, a size in bytes, a block size or a block
  // number. The other cases ignore it, so it needs no special setting for them.
  const std::string value = std::to_string(e.Value);
  switch (e.Fault) {
    case TVhdFault::None:
      break;
    case TVhdFault::NotWholeSectors:
      return "a VHD image must be whole sectors long";
    case TVhdFault::CannotReadFooter:
      return "cannot read the VHD footer";
    case TVhdFault::FooterMissing:
      return "the VHD footer is missing";
    case TVhdFault::FooterChecksum:
      return "the checksum of the VHD footer is wrong (the image is damaged)";
    case TVhdFault::Differencing:
      return "a differencing VHD image, whose unchanged sectors lie in its parent image; make a "
             "complete raw copy with `qemu-img convert -O raw` and use that";
    case TVhdFault::UnknownDiskType:
      return "a VHD image of unknown disk type " + value;
    case TVhdFault::SizeNotWholeSectors:
      return "the VHD footer gives a disk size of " + value +
             " bytes, which is not a whole number of sectors";
    case TVhdFault::FixedCutOff:
      return "the fixed VHD image is shorter than the disk size its footer gives (it is cut off)";
    case TVhdFault::HeaderOutside:
      return "the VHD footer points to a dynamic disk header outside the file";
    case TVhdFault::CannotReadHeader:
      return "cannot read the dynamic disk header of the VHD image";
    case TVhdFault::HeaderMissing:
      return "the dynamic disk header of the VHD image is missing";
    case TVhdFault::HeaderChecksum:
      return "the checksum of the VHD dynamic disk header is wrong (the image is damaged)";
    case TVhdFault::HeaderVersion:
      return "the VHD dynamic disk header has an unknown version";
    case TVhdFault::BlockSizeNotPowerOfTwo:
      return "the VHD block size " + value + " is not a power of two sectors";
    case TVhdFault::TableTooSmall:
      return "the VHD block allocation table is too small for the disk size";
    case TVhdFault::TableOutside:
      return "the VHD block allocation table lies outside the file";
    case TVhdFault::CannotReadTable:
      return "cannot read the VHD block allocation table";
    case TVhdFault::BlockOutside:
      return "block " + value + " of the VHD image lies outside the file";
    case TVhdFault::Overlap:
      return "blocks or tables of the VHD image overlap (the image is damaged)";
  }
  return "the VHD image cannot be used";
}

std::string DiskStatusText(uint8_t status) {
  // Stays in place for a status without a case below, so an unknown code still shows its number:
  // "7Fh (error)" if 7Fh is not among them.
  const char* meaning = "error";
  switch (status) {
    case kStatusOk:
      meaning = "no error";
      break;
    case kStatusBadCommand:
      meaning = "bad command";
      break;
    case kStatusWriteProtected:
      meaning = "write-protected";
      break;
    case kStatusSectorNotFound:
      meaning = "sector not found";
      break;
    case kStatusControllerFailure:
      meaning = "controller failure";
      break;
    case kStatusChangedOnDisk:
      meaning = "changed by another program";
      break;
    case kStatusDiskReplaced:
      meaning = "the disk's name now leads to another file than the one opened";
      break;
    default:
      break;
  }
  // Two hexadecimal digits, the "h" and the terminating null take four bytes, and a uint8_t cannot
  // need more digits than two.
  char code[8];
  std::snprintf(code, sizeof code, "%02Xh", status);
  return std::string(code) + " (" + meaning + ")";
}

// The results carry their article, so that they fit into a longer sentence. Missing reads
// "nothing" here, while DescribeLookup words a missing link target itself.
std::string DescribeFileKind(TFileKind kind) {
  switch (kind) {
    case TFileKind::Missing:
      return "nothing";
    case TFileKind::Regular:
      return "a regular file";
    case TFileKind::Directory:
      return "a directory";
    case TFileKind::SymbolicLink:
      return "a symbolic link";
    case TFileKind::Fifo:
      return "a FIFO (named pipe)";
    case TFileKind::BlockDevice:
      return "a block device";
    case TFileKind::CharacterDevice:
      return "a character device";
    case TFileKind::Socket:
      return "a socket";
    case TFileKind::Other:
      break;
  }
  return "a special file";
}

// LinkText and TargetKind are read only for a symbolic link. A link to /dev/loop0 gives "a
// symbolic link to /dev/loop0 (a block device)", or "(which does not exist)" when its target is
// missing.
std::string DescribeLookup(const TFileLookup& lookup) {
  if (lookup.Kind != TFileKind::SymbolicLink) return DescribeFileKind(lookup.Kind);
  return "a symbolic link to " + lookup.LinkText + " (" +
         (lookup.TargetKind == TFileKind::Missing ? std::string("which does not exist")
                                                  : DescribeFileKind(lookup.TargetKind)) +
         ")";
}

// Joins the outcomes of two transfers, that of sectors 2 to 5 in Manager and that of sector 1 in
// MasterBoot. Both can fail, and the text then names both, parted by a comma.
std::string TrackZeroStatusText(const TTrackZeroStatus& s) {
  std::string text;
  if (s.Manager != kStatusOk) {
    // A FailedSector of 0 means that no single sector is known, so the whole range is named.
    text = (s.FailedSector != 0 ? "sector " + std::to_string(s.FailedSector) : "sectors 2 to 5") +
           ": " + DiskStatusText(s.Manager);
  }
  // The status of sector 1 counts only if its transfer was attempted; otherwise MasterBoot is not
  // looked at.
  if (s.MasterBootAttempted && s.MasterBoot != kStatusOk) {
    if (!text.empty()) text += ", ";
    text += "sector 1: " + DiskStatusText(s.MasterBoot);
  }
  // Begins with a comma and so counts on a failure in Manager having put text before it: status
  // 04h at sector 3 gives "sector 3: 04h (sector not found), sector 1 was not written".
  if (!s.MasterBootAttempted) text += ", sector 1 was not written";
  return text;
}

std::string GeometryProblem(const TGeometryCounts& c) {
  switch (CheckGeometry(c)) {
    case TGeometryFault::None:
      return {};
    case TGeometryFault::NoCylinders:
      return "the geometry has 0 cylinders";
    case TGeometryFault::NoHeads:
      return "the geometry has 0 heads";
    case TGeometryFault::NoSectors:
      return "the geometry has 0 sectors per track";
    case TGeometryFault::TooManyHeads:
      return "the geometry has " + std::to_string(c.Heads) +
             " heads; a BIOS address reaches at most 256";
    // The sector field of a BIOS address has six bits and counts from 1, which leaves 63 values.
    case TGeometryFault::TooManySectors:
      return "the geometry has " + std::to_string(c.Sectors) +
             " sectors per track; a BIOS address reaches at most 63";
  }
  return {};
}

std::string CapacityProblem(const TGeometryCounts& c, uint64_t totalSectors) {
  // For example 100,4,17 addresses 6800 sectors. A disk of 6000 holds 88 whole cylinders of 68
  // sectors, which is the count the sentence offers as the most that fits.
  const std::optional<TGeometryOverrun> o = GeometryOverrun(c, totalSectors);
  if (!o) return {};
  return "the geometry " + GeometryText(c) + " addresses " + std::to_string(o->Addressed) +
         " sectors, but the disk holds only " + std::to_string(totalSectors) + " (at most " +
         std::to_string(o->HeldCylinders) + " cylinders of " + std::to_string(c.Heads) +
         " heads and " + std::to_string(c.Sectors) + " sectors)";
}

std::string PartitionsInUseNotice(const std::string& devicePath,
                                  const std::vector<TPartitionInUse>& inUse) {
  if (inUse.empty()) return {};
  std::string text = devicePath + " is in use: ";
  for (size_t i = 0; i < inUse.size(); ++i) {
    if (i > 0) text += ", ";
    // An empty MountPoint is what marks swap, so a mounted partition must come with its mount
    // point.
    text += inUse[i].Device +
            (inUse[i].MountPoint.empty() ? " is swap" : " is mounted on " + inUse[i].MountPoint);
  }
  return text +
         ". Changing the entry of a partition in use can destroy its data, and the kernel "
         "keeps its old table until the partitions are no longer in use.";
}

std::string KernelRereadText(const std::string& path, int error) {
  // The error is an errno value, and 0 means that the kernel did reread the table.
  if (error == 0) return {};
  return "the kernel could not reread the partition table of " + path + " (" +
         std::strerror(error) + "); it takes effect after a reboot";
}

// Names HeldCylinders both as the limit and as the count in use, so the sentence holds only if the
// caller goes on with exactly that count.
std::string GeometryCutText(const TGeometryCut& cut) {
  return "the geometry the image records (" + GeometryText(cut.Recorded) +
         ") reaches beyond the disk, which holds " + std::to_string(cut.HeldCylinders) +
         " cylinders; using " + std::to_string(cut.HeldCylinders);
}

std::string GeometryTextProblem(std::string_view text, TGeometryTextFault fault) {
  // The view is copied into a string because + does not join a std::string and a std::string_view.
  const std::string quoted = "the geometry '" + std::string(text) + "'";
  // "100,4" lacks a field and gets the short form; "100,x,17" has three fields, so the longer one
  // points at the counts. A fault other than NotThreeFields takes the longer form.
  return fault == TGeometryTextFault::NotThreeFields
             ? quoted + " is not of the form C,H,S"
             : quoted + " is not of the form C,H,S with three decimal counts";
}

}  // namespace veldor

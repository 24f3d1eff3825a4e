/*
 * Renders the disk's facts and the program state in two forms, aligned text and one JSON object.
 * Both take the geometry counts, the finding on track 0, the overlap warnings and the table lines
 * from the same helpers, so the two forms agree about a given state. The state comes in const and
 * nothing is printed here: the finished string goes back to the caller. Table lines lose their
 * trailing blanks and then go from code page 437 to UTF-8, as do the entry names.
 */
#include "app/disk_listing.h"

#include "app/boot_table_warnings.h"
#include "app/json_text.h"
#include "app/track_zero_repair.h"
#include "disk/partition_entry.h"
#include "disk/type_names.h"
#include "text/cp437.h"
#include "trackzero/track_zero.h"

namespace veldor {
namespace {

// Short fixed words for the JSON member "source", kept apart from the sentences of
// GeometrySourceText, so that rewording those does not change what a reader of the JSON compares
// with. Size leaves the switch and shares the last return with a value outside the enumeration.
std::string SourceKey(TGeometrySource source) {
  switch (source) {
    case TGeometrySource::Given:
      return "option";
    case TGeometrySource::Footer:
      return "footer";
    case TGeometrySource::Header:
      return "header";
    case TGeometrySource::Entries:
      return "entries";
    case TGeometrySource::Size:
      break;
  }
  return "size";
}

// The type name without the blank every name begins with.
std::string BareTypeName(uint8_t type) {
  // Drops the first character whatever it is. substr throws on an empty string, so TypeName has to
  // return at least one character for each code.
  return TypeName(type).substr(1);
}

int PrimaryCount(const TProgramState& state) {
  return state.Tables.PrimaryCount();
}

// The 1-based default entry and the name of its entry, or "no such entry".
std::string DefaultEntryText(const TProgramState& state) {
  // DefaultEntry counts from 0 and PrimaryRow from 1, hence the two additions. With two rows,
  // index 1 reads "2 (name)" and index 2 reads "3 (no such entry)"; the comparison has to come
  // before PrimaryRow, which would otherwise be asked for a row that is not there.
  const int index = state.Tables.DefaultEntry();
  const std::string number = std::to_string(index + 1);
  if (index >= PrimaryCount(state)) return number + " (no such entry)";
  return number + " (" + Cp437ToUtf8(ShownName(state.Tables.PrimaryRow(index + 1))) + ")";
}

// Writes the address as cylinder, head, sector. The sector byte of a partition entry carries the
// two high bits of the cylinder, so both bytes have to be unpacked together: FFh and C1h give
// cylinder 1023, sector 1.
void WriteChs(TJsonWriter& json, const char* key, uint8_t cylinderByte, uint8_t sectorByte,
              uint8_t head) {
  const TCylinderSector cs = UnpackCylinder(cylinderByte, sectorByte);
  json.Key(key).BeginArray(true).Number(cs.Cylinder).Number(head).Number(cs.Sector).EndArray();
}

// The members every entry has in both tables.
void WriteEntry(TJsonWriter& json, const TProgramState& state, const TPartitionEntry& e) {
  json.Key("type").String(HexByte(e.SysType));
  json.Key("typename").String(BareTypeName(e.SysType));
  // The size from the sector count, as the lists show it.
  json.Key("size").Number(e.SectorCount);
  // An unused slot lies nowhere.
  if (!e.Used()) return;
  // Where the entry lies, by the one rule of the program: from its CHS fields where they can
  // name the sectors, else from its linear fields.
  json.Key("start").Number(EntryFirstSector(state.Geometry, e));
  json.Key("end").Number(EntryLastSector(state.Geometry, e));
  // The CHS fields go out as the entry stores them. For an entry beyond their reach they need not
  // agree with "start" and "end", which follow the linear fields there.
  WriteChs(json, "startchs", e.StartCylinder, e.StartSector, e.StartHead);
  WriteChs(json, "endchs", e.EndCylinder, e.EndSector, e.EndHead);
}

// What the check of track 0 for an interrupted write finds, for both forms of the listing.
THalfWritten TrackZeroState(const TProgramState& state) {
  // Keeps only the State of the result. The text, the JSON object and ListsHalfWrittenTrackZero
  // all ask here, so they cannot judge the same state differently.
  return CheckTrackZero(state.Tables.MasterBoot(), state.Tables.Manager()).State;
}

// Empty for None, which ListingText relies on to leave out its "Track 0:" line. A change by
// another program is worded first and returns at once, because neither ending of the half-written
// text applies to it.
std::string TrackZeroText(THalfWritten found) {
  if (found == THalfWritten::None) return {};
  if (found == THalfWritten::ChangedByAnotherProgram)
    return "sector 1 was changed by another program after veldor last wrote track 0: " +
           HalfWrittenFinding(found);
  std::string text = "half-written, as a program stopped between its writes leaves it: " +
                     HalfWrittenFinding(found);
  // Only CannotComplete withholds the offer. A state added to THalfWritten would be described as
  // one that can be completed unless it is handled above.
  if (found == THalfWritten::CannotComplete)
    return text + "; the missing sectors cannot be rebuilt";
  return text + "; veldor started on the disk offers to write it whole";
}

// The geometry's counts with the disk's cylinders: beyond CHS reach more than 1024.
TGeometryCounts DiskGeometryCounts(const TDriveGeometry& g) {
  // Heads and sectors stay as CountsFromGeometry gives them; the cylinders alone are replaced.
  TGeometryCounts c = CountsFromGeometry(g);
  c.Cylinders = static_cast<uint32_t>(DiskCylinders(g));
  return c;
}

}  // namespace

bool ListsHalfWrittenTrackZero(const TProgramState& state) {
  // The same test sets "halfwritten" in ListingJson.
  return IsHalfWritten(TrackZeroState(state));
}

std::string GeometrySourceText(TGeometrySource source) {
  switch (source) {
    case TGeometrySource::Given:
      return "given with --geometry";
    case TGeometrySource::Footer:
      return "from the VHD footer";
    case TGeometrySource::Header:
      return "from the HDI header";
    case TGeometrySource::Entries:
      return "from the partition entries";
    case TGeometrySource::Size:
      break;
  }
  return "from the size of the disk";
}

std::string ShownLine(const std::string& line) {
  // Leading blanks stay, since they belong to the columns of the line. A line of blanks alone
  // becomes empty, and the loop tests for that before it calls back(), which is undefined on an
  // empty string.
  std::string shown = line;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

std::string ListingText(const TDiskFacts& disk, const TProgramState& state) {
  const TGeometryCounts g = DiskGeometryCounts(state.Geometry);
  // The megabytes are these bytes divided by 1024 * 1024 and rounded down: 4095 sectors of 512
  // bytes are 2096640 bytes and show as 1 MB. The exact bytes and sectors stand beside them for
  // that reason.
  const uint64_t bytes = disk.SizeInSectors * kSectorSize;
  std::string out;
  out += "Disk:          " + disk.Path + (disk.BlockDevice ? " (block device)" : "") + "\n";
  out += "Size:          " + std::to_string(bytes / (1024 * 1024)) + " MB, " +
         std::to_string(bytes) + " bytes, " + std::to_string(disk.SizeInSectors) + " sectors\n";
  out += "Geometry:      " + std::to_string(g.Cylinders) + " cylinders, " +
         std::to_string(g.Heads) + " heads, " + std::to_string(g.Sectors) + " sectors per track (" +
         GeometrySourceText(disk.GeometrySource) + ")\n";
  if (!disk.GeometryNotice.empty()) out += "               (" + disk.GeometryNotice + ")\n";
  out += std::string("Boot manager:  ") + (state.Installed ? "installed" : "not installed") + "\n";
  // Shown whether or not the boot manager is installed, and left out when there is no finding.
  if (const std::string t = TrackZeroText(TrackZeroState(state)); !t.empty())
    out += "Track 0:       " + t + "\n";
  // The options are listed only for an installed boot manager; ListingJson leaves out its matching
  // members under the same condition.
  if (state.Installed) {
    out += "Autoboot time: " + std::to_string(state.Tables.AutobootTime()) + " seconds\n";
    out += "Default entry: " + DefaultEntryText(state) + "\n";
    out += std::string("Thruboot:      ") + (state.Tables.Thruboot() ? "on" : "off") + "\n";
  }
  for (const TOverlapWarning& w : BootTableOverlapWarnings(state))
    out += "Warning:       " + w.Text + "\n";
  out += "\nPrimary partitiontable\n";
  const TLineList primary = PrimaryLines(state.Tables.Model());
  for (const std::string& line : primary) out += Cp437ToUtf8(ShownLine(line)) + "\n";
  if (primary.empty())
    out += state.Installed ? "(no entries)\n" : "(no entries: the boot manager is not installed)\n";
  out += "\nBoottable\n";
  for (const std::string& line : BootLines(state.Tables.Model()))
    out += Cp437ToUtf8(ShownLine(line)) + "\n";
  return out;
}

std::string ListingJson(const TDiskFacts& disk, const TProgramState& state) {
  const TGeometryCounts g = DiskGeometryCounts(state.Geometry);
  TJsonWriter json;
  json.BeginObject();
  json.Key("disk").BeginObject();
  json.Key("device").String(disk.Path);
  json.Key("blockdevice").Bool(disk.BlockDevice);
  json.Key("unit").String("sectors");
  json.Key("sectorsize").Number(static_cast<int64_t>(kSectorSize));
  json.Key("size").Number(static_cast<int64_t>(disk.SizeInSectors));
  json.Key("geometry").BeginObject();
  json.Key("cylinders").Number(g.Cylinders);
  json.Key("heads").Number(g.Heads);
  json.Key("sectors").Number(g.Sectors);
  json.Key("source").String(SourceKey(disk.GeometrySource));
  // An optional member: a reader has to expect it to be absent when the geometry was taken over as
  // it came.
  if (!disk.GeometryNotice.empty()) json.Key("notice").String(disk.GeometryNotice);
  json.EndObject();
  json.EndObject();

  json.Key("bootmanager").BeginObject();
  json.Key("installed").Bool(state.Installed);
  if (state.Installed) {
    json.Key("autoboot").Number(state.Tables.AutobootTime());
    // Counted from 1 to match "slot" in "primarytable". No check is made here that the entry
    // exists; a reader learns that by looking for the slot in that array.
    json.Key("defaultentry").Number(state.Tables.DefaultEntry() + 1);
    json.Key("thruboot").Bool(state.Tables.Thruboot());
  }
  json.EndObject();

  const THalfWritten found = TrackZeroState(state);
  json.Key("trackzero").BeginObject();
  json.Key("halfwritten").Bool(IsHalfWritten(found));
  // Present only beside a true "halfwritten", as the question has no meaning otherwise.
  if (IsHalfWritten(found)) json.Key("completable").Bool(found != THalfWritten::CannotComplete);
  if (found == THalfWritten::ChangedByAnotherProgram)
    json.Key("changedbyanotherprogram").Bool(true);
  // The same words as the "Track 0:" line of the text form, present for each state but None.
  if (found != THalfWritten::None) json.Key("finding").String(TrackZeroText(found));
  json.EndObject();

  // Boot-table partitions on a menu partition or on track 0.
  json.Key("overlaps").BeginArray();
  for (const TOverlapWarning& w : BootTableOverlapWarnings(state)) {
    json.BeginObject();
    json.Key("bootslot").Number(w.Slot);
    json.Key("primaryslots").BeginArray(true);
    for (const int k : w.MenuEntries) json.Number(k);
    json.EndArray();
    json.Key("trackzero").Bool(w.TrackZero);
    json.Key("warning").String(w.Text);
    json.EndObject();
  }
  json.EndArray();

  const TLineList primary = PrimaryLines(state.Tables.Model());
  json.Key("primarytable").BeginArray();
  // Reads primary[i] without a check, so PrimaryLines must give at least one line for each primary
  // entry, in the order of the rows. Line i belongs to slot i + 1.
  for (int i = 0; i < PrimaryCount(state); ++i) {
    const int slot = i + 1;
    json.BeginObject();
    json.Key("slot").Number(slot);
    json.Key("line").String(Cp437ToUtf8(ShownLine(primary[size_t(i)])));
    const TPrimaryRow& row = state.Tables.PrimaryRow(slot);
    json.Key("name").String(Cp437ToUtf8(ShownName(row)));
    WriteEntry(json, state, row.Entry);
    json.EndObject();
  }
  json.EndArray();

  const TLineList boot = BootLines(state.Tables.Model());
  json.Key("boottable").BeginArray();
  // Here the lines set the count and the slots follow them, again numbered from 1.
  for (size_t i = 0; i < boot.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    const TPartitionEntry& e = state.Tables.BootSlot(slot);
    json.BeginObject();
    json.Key("slot").Number(slot);
    json.Key("line").String(Cp437ToUtf8(ShownLine(boot[i])));
    // 80h is the active mark of a partition entry; another value in that byte counts as not
    // bootable.
    json.Key("bootable").Bool(e.BootIndicator == 0x80);
    WriteEntry(json, state, e);
    json.EndObject();
  }
  json.EndArray();
  // Closes the outermost object. Each Begin above needs its End before Text() is called, or the
  // result is not valid JSON.
  json.EndObject();
  return json.Text();
}

}  // namespace veldor

#include "trackzero/track_zero.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "disk/bytes.h"
#include "disk/type_names.h"
#include "generated/track_zero_layout.h"
#include "trackzero/templates.h"

namespace veldor {
namespace {

void CopyRecord(TManagerImage& mi, int from, int to) {
  const auto src = mi.Record(from);
  std::memmove(mi.Record(to).data(), src.data(), kRecordSize);
}

void ComposeBottomFrame(TManagerImage& mi, int k) {
  auto r = mi.Record(k);
  std::fill(r.begin(), r.end(), kFrameHorizontal);
  r[0] = kFrameBottomLeft;
  r[kRecordRightEdge] = kFrameBottomRight;
  r[kRecordTerminator] = 0x00;
}

}  // namespace

uint8_t ReadTrackZeroSectors(TSectorDisk& disk, uint8_t firstSector, uint8_t count,
                             std::span<uint8_t> buffer) {
  return ReadSectors(disk, kFirstHardDisk, kTrackZeroHead, kTrackZeroCylinder, firstSector, count,
                     buffer);
}

TTrackZeroStatus ReadTrackZero(TSectorDisk& disk, TMasterBoot& mb, TManagerImage& mi) {
  TTrackZeroStatus s;
  s.MasterBoot = ReadTrackZeroSectors(disk, kMasterBootSector, 1, mb.Bytes);
  s.Manager = ReadTrackZeroSectors(disk, kManagerFirstSector, kManagerSectorCount, mi.Bytes);
  return s;
}

bool IsInstalled(const TManagerImage& mi) {
  return GetLe16(mi.Bytes.data()) == kInstalledWord;
}

void MarkUsedEntries(TMasterBoot& mb) {
  for (int k = 1; k <= kPrimarySlots; ++k) {
    auto slot = mb.PrimarySlotBytes(k);
    if (slot[entry_offset::kSysType] != kTypeUnused) slot[entry_offset::kBootIndicator] |= 0x80;
  }
}

int CountPrimaryEntries(const TManagerImage& mi) {
  // The bottom frame follows the last entry: at most in the record after kPrimarySlots.
  for (int k = 1; k <= kPrimarySlots + 1; ++k)
    if (mi.Record(k)[kNameOffsetInRecord] == kFrameHorizontal) return k - 1;
  return kPrimarySlots;
}

std::string GetEntryName(const TManagerImage& mi, int k) {
  const auto r = mi.Record(k);
  return TrimmedName(
      std::string_view(reinterpret_cast<const char*>(r.data()) + kNameOffsetInRecord, kNameLength));
}

void SetEntryName(TManagerImage& mi, int k, std::string_view name) {
  auto r = mi.Record(k);
  std::fill(r.begin() + kNameOffsetInRecord, r.begin() + kNameOffsetInRecord + kNameLength, ' ');
  const size_t n = std::min(name.size(), kNameLength);
  std::memcpy(r.data() + kNameOffsetInRecord, name.data(), n);
}

void ComposeEntryLine(TManagerImage& mi, int k, std::string_view text) {
  auto r = mi.Record(k);
  std::fill(r.begin(), r.end(), ' ');
  r[0] = kFrameVertical;
  r[kRecordRightEdge] = kFrameVertical;
  r[kRecordTerminator] = 0x00;
  const size_t n = std::min(text.size(), kNameLength);
  std::memcpy(r.data() + kNameOffsetInRecord, text.data(), n);
}

void AppendPrimaryEntry(TMasterBoot& mb, TManagerImage& mi, const TPartitionEntry& e) {
  AppendPrimaryEntryAt(mb, mi, CountPrimaryEntries(mi) + 1, e);
}

void AppendPrimaryEntryAt(TMasterBoot& mb, TManagerImage& mi, int a, const TPartitionEntry& e) {
  assert(a >= 1 && a <= kPrimarySlots);
  mb.SetPrimarySlot(a, e);
  CopyRecord(mi, a, a + 1);
  ComposeEntryLine(mi, a, TypeName(mb.PrimarySlot(a).SysType));
  mi.Record(a + 2)[0] = 0x00;
}

void RemovePrimaryEntry(TMasterBoot& mb, TManagerImage& mi, int k) {
  assert(k >= 1 && k <= kPrimarySlots);
  for (int i = k + 1; i <= kPrimarySlots; ++i) {
    const auto src = mb.PrimarySlotBytes(i);
    std::memmove(mb.PrimarySlotBytes(i - 1).data(), src.data(), kEntrySize);
  }
  auto last = mb.PrimarySlotBytes(kPrimarySlots);
  std::fill(last.begin(), last.end(), uint8_t{0});
  // Record 14 is read but never written: only its byte 0 belongs to the records.
  for (int i = k + 1; i <= kLastNameRecord; ++i) CopyRecord(mi, i, i - 1);
}

void ComposeMasterBoot(const TMasterBoot& current, TMasterBoot& fresh) {
  fresh = MasterBootTemplate();
  std::memcpy(fresh.Bytes.data() + mbr_offset::kDiskIdentifier,
              current.Bytes.data() + mbr_offset::kDiskIdentifier,
              mbr_offset::kDiskIdentifierAreaSize);
  std::memcpy(fresh.Bytes.data() + mbr_offset::kBootTable,
              current.Bytes.data() + mbr_offset::kBootTable, kEntrySize * kBootSlots);
}

void ComposeManagerImage(const TMasterBoot& fresh, TManagerImage& mi) {
  const TManagerImage& t = ManagerTemplate();
  std::memcpy(mi.Bytes.data(), t.Bytes.data(), mgr_offset::kUnused);
  // Program part 3 is code too; the pairing record in front of it is the writer's.
  std::memcpy(mi.Bytes.data() + mgr_offset::kProgramPart3,
              t.Bytes.data() + mgr_offset::kProgramPart3, mgr_offset::kProgramPart3Size);
  int b = kPrimarySlots + 1;
  for (int j = 1; j <= kPrimarySlots; ++j) {
    const uint8_t type = fresh.PrimarySlotBytes(j)[entry_offset::kSysType];
    if (type == kTypeUnused) {
      b = j;
      break;
    }
    ComposeEntryLine(mi, j, TypeName(type));
  }
  ComposeBottomFrame(mi, b);
  if (b != kPrimarySlots + 1) mi.Record(b + 1)[0] = 0x00;
}

uint8_t EncodeBcd(int value) {
  return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}
int DecodeBcd(uint8_t byte) {
  return (byte / 16) * 10 + byte % 16;
}

int GetAutobootTime(const TManagerImage& mi) {
  return DecodeBcd(mi.Bytes[mgr_offset::kAutobootTime]);
}
void SetAutobootTime(TManagerImage& mi, int seconds) {
  assert(seconds >= 1 && seconds <= 99);
  mi.Bytes[mgr_offset::kAutobootTime] = EncodeBcd(seconds);
}
int GetDefaultEntry(const TManagerImage& mi) {
  return mi.Bytes[mgr_offset::kDefaultEntry];
}
void SetDefaultEntry(TManagerImage& mi, int index) {
  mi.Bytes[mgr_offset::kDefaultEntry] = static_cast<uint8_t>(index);
}
bool GetThruboot(const TManagerImage& mi) {
  // The boot manager boots through only on exactly 01h; the listing says what it will do.
  return mi.Bytes[mgr_offset::kThruboot] == 0x01;
}
void SetThruboot(TManagerImage& mi, bool on) {
  mi.Bytes[mgr_offset::kThruboot] = on ? 0x01 : 0x00;
}

}  // namespace veldor

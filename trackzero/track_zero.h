// The operations on the two track-0 images: reading them, the installed test, the
// entry lines of the menu, adding and removing primary entries, composing fresh images from
// the templates, and the three option bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "disk/sector_disk.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

struct TTrackZeroStatus {
  uint8_t MasterBoot = kStatusOk;   // sector 1
  uint8_t Manager = kStatusOk;      // sectors 2 to 5
  bool MasterBootAttempted = true;  // false when a write stopped before sector 1
  int FailedSector = 0;             // of a write of single sectors: the one that failed
  int SectorsWritten = 0;           // of a write: how many sectors it changed on the disk

  bool MasterBootOk() const { return MasterBootAttempted && MasterBoot == kStatusOk; }
  bool ManagerOk() const { return Manager == kStatusOk; }
  bool Ok() const { return MasterBootOk() && ManagerOk(); }
  // A write refused because track 0 no longer holds what was last read or written.
  bool ChangedOnDisk() const {
    return MasterBoot == kStatusChangedOnDisk || Manager == kStatusChangedOnDisk;
  }
  // A write refused because the disk's name no longer leads to the file that was opened.
  bool DiskReplaced() const {
    return MasterBoot == kStatusDiskReplaced || Manager == kStatusDiskReplaced;
  }
  bool NothingWritten() const { return SectorsWritten == 0; }
};

// One read of `count` sectors of track 0 (drive 80h, cylinder 0, head 0) from sector
// `firstSector` on, with the retries of the disk layer; the status of the last attempt. Writes
// go through the plans of trackzero/track_zero_writer.h.
uint8_t ReadTrackZeroSectors(TSectorDisk& disk, uint8_t firstSector, uint8_t count,
                             std::span<uint8_t> buffer);

// Sector 1 into the master boot image, then sectors 2 to 5 in one read into the manager image.
// A failed read leaves in its image whatever the disk layer left there.
TTrackZeroStatus ReadTrackZero(TSectorDisk& disk, TMasterBoot& mb, TManagerImage& mi);

bool IsInstalled(const TManagerImage& mi);

// Sets bit 7 of byte 0 (the drive) of every used primary-table slot 1..12.
void MarkUsedEntries(TMasterBoot& mb);

// N: the first record of 1..13 whose byte 5 is the bottom frame's CDh, minus one; 12 if none.
int CountPrimaryEntries(const TManagerImage& mi);

// Bytes 5 to 44 of record k without trailing blanks (code page 437 bytes).
std::string GetEntryName(const TManagerImage& mi, int k);
// Replaces bytes 5 to 44 of record k by the name (at most 40 bytes), padded with blanks.
void SetEntryName(TManagerImage& mi, int k, std::string_view name);
// Makes record k a whole entry line: frame, four blanks, the text (at most 40), blank, frame.
void ComposeEntryLine(TManagerImage& mi, int k, std::string_view text);

// Adds an entry behind the last used slot and its line before the bottom frame. The caller
// has checked that fewer than 12 entries are used.
void AppendPrimaryEntry(TMasterBoot& mb, TManagerImage& mi, const TPartitionEntry& e);
// The same with the new slot a (1..12) given by a caller that counts the entries itself: the
// entry goes to slot a, record a (the bottom frame) moves to a + 1, record a becomes the
// entry's line named by type and byte 0 of record a + 2 the end mark.
void AppendPrimaryEntryAt(TMasterBoot& mb, TManagerImage& mi, int a, const TPartitionEntry& e);
// Removes slot k (1..N) and its line; the rest moves up by one.
void RemovePrimaryEntry(TMasterBoot& mb, TManagerImage& mi, int k);

// The master boot template with the current disk identifier and the two bytes after it
// (1B8h-1BDh) and the current boot table (1BEh-1FDh) copied in.
void ComposeMasterBoot(const TMasterBoot& current, TMasterBoot& fresh);
// A fresh boot manager from its template, with one line per used slot of fresh's primary
// table, named by type. The room of the pairing record (616h up to program part 3) keeps what
// the image held.
void ComposeManagerImage(const TMasterBoot& fresh, TManagerImage& mi);

// The autoboot time in seconds 1..99, stored as packed BCD.
int GetAutobootTime(const TManagerImage& mi);
void SetAutobootTime(TManagerImage& mi, int seconds);
// The 0-based default entry.
int GetDefaultEntry(const TManagerImage& mi);
void SetDefaultEntry(TManagerImage& mi, int index);
bool GetThruboot(const TManagerImage& mi);
void SetThruboot(TManagerImage& mi, bool on);

uint8_t EncodeBcd(int value);  // 0..99
int DecodeBcd(uint8_t byte);

}  // namespace veldor

// The boot manager of an earlier release as it lies in sectors 2 to 4, and the steps that carry
// its entry lines over into the boot manager of this release.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "disk/sector_disk.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

inline constexpr uint8_t kOldImageSectors = 3;
inline constexpr size_t kOldImageSize = kOldImageSectors * kSectorSize;

// Earlier releases could have entries in all thirteen slots of the primary table; the upgrade
// marks and takes over that many.
inline constexpr int kOldReleaseSlots = 13;

struct TOldManagerImage {
  std::array<uint8_t, kOldImageSize> Bytes{};

  // Name record k, 0..13, at 281h + 48k.
  std::span<const uint8_t, kRecordSize> Record(int k) const;
};

// The same installed test as for the current image: B8h 03h at the start.
bool IsInstalled(const TOldManagerImage& old);

// True when the image already has this release's layout: its top frame and its separator lie
// where the template keeps them, byte for byte the template's. Such an image has no records at
// 281h + 48k; taking them over would turn code and frame lines into entry lines.
bool HasCurrentLayout(const TOldManagerImage& old, const TManagerImage& freshTemplate);

// Sets bit 7 of byte 0 (the drive) of every primary-table slot 1..13 whose type is not 00h.
void MarkOldReleaseSlots(TMasterBoot& mb);

// Turns a template into the upgraded image: name records 1..13 from the old image, the options
// back to 60 s, first entry, thruboot off. Record 0, the fixed lines, the end mark of record 14
// and both program parts stay the template's.
void TakeOverOldRecords(const TOldManagerImage& old, TManagerImage& freshTemplate);

}  // namespace veldor

// Finds the boot-manager template in a program file: the 2048 bytes that follow the template
// marker, where they begin with B8h 03h 00h (the first instruction of the boot manager), and
// checks them whole against the CRC-32 that follows them (trackzero/templates.h).
#pragma once

#include <cstdint>
#include <span>

#include "trackzero/manager_image.h"
#include "update/update_files.h"

namespace veldor {

enum class TTemplateSearch {
  Found,
  ReadError,       // the file could not be read; Error holds the errno value
  NoMarker,        // the marker does not occur
  NotBootManager,  // the marker occurs, but never followed by B8h 03h 00h
  Incomplete,      // marker and B8h 03h 00h found, but the file ends within the 2048 bytes
                   // or their check
  Damaged,         // the 2048 bytes do not agree with their check
};

struct TTemplateSearchResult {
  TTemplateSearch Result = TTemplateSearch::NoMarker;
  uint64_t Offset = 0;  // file offset of the template bytes when found
  int Error = 0;
};

inline constexpr size_t kTemplateSearchChunk = 64 * 1024;

// Reads the file chunk by chunk with positioned reads (no offset is assumed) and, at the first
// marker followed by B8h 03h 00h, reads the 2048 bytes behind the marker and their check; image
// is changed only by a template that agrees with its check.
TTemplateSearchResult FindManagerTemplate(TReadableFile& file, std::span<const uint8_t> marker,
                                          TManagerImage& image,
                                          size_t chunkSize = kTemplateSearchChunk);

}  // namespace veldor

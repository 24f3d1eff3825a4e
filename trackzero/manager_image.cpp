#include "trackzero/manager_image.h"

#include <cassert>

namespace veldor {

std::span<uint8_t, kRecordSize> TManagerImage::Record(int k) {
  assert(k >= 0 && k <= kLastNameRecord);
  return std::span<uint8_t, kRecordSize>(
      Bytes.data() + mgr_offset::kNameRecords + kRecordSize * static_cast<size_t>(k), kRecordSize);
}

std::span<const uint8_t, kRecordSize> TManagerImage::Record(int k) const {
  assert(k >= 0 && k <= kLastNameRecord);
  return std::span<const uint8_t, kRecordSize>(
      Bytes.data() + mgr_offset::kNameRecords + kRecordSize * static_cast<size_t>(k), kRecordSize);
}

std::span<const uint8_t, kRecordSize> TManagerImage::FixedLine(int line) const {
  assert(line >= 1 && line <= kFixedLineCount);
  return std::span<const uint8_t, kRecordSize>(
      Bytes.data() + mgr_offset::kFixedLines + kRecordSize * static_cast<size_t>(line - 1),
      kRecordSize);
}

}  // namespace veldor

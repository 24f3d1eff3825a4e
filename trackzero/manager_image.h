// Sectors 2 to 5 of track 0 as a byte image: the boot manager's code in two parts, its three
// option bytes, the four fixed screen lines and the name records of the menu.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veldor {

namespace mgr_offset {
inline constexpr size_t kProgramPart1 = 0x000;
inline constexpr size_t kProgramPart1Size = 0x283;
inline constexpr size_t kAutobootTime = 0x283;
inline constexpr size_t kDefaultEntry = 0x284;
inline constexpr size_t kThruboot = 0x285;
inline constexpr size_t kFixedLines = 0x286;
inline constexpr size_t kNameRecords = 0x346;
inline constexpr size_t kRecord14EndMark = 0x5E6;
inline constexpr size_t kProgramPart2 = 0x5E7;
inline constexpr size_t kProgramPart2Size = 47;
inline constexpr size_t kUnused = 0x616;
// Earlier releases kept name record k at 281h + 48k.
inline constexpr size_t kOldNameRecords = 0x281;
}  // namespace mgr_offset

inline constexpr size_t kRecordSize = 48;
inline constexpr int kFixedLineCount = 4;
inline constexpr int kLastNameRecord = 14;
inline constexpr size_t kNameLength = 40;
inline constexpr size_t kNameOffsetInRecord = 5;

// Frame characters of code page 437.
inline constexpr uint8_t kFrameTopLeft = 0xC9, kFrameHorizontal = 0xCD, kFrameTopRight = 0xBB,
                         kFrameVertical = 0xBA, kFrameTeeLeft = 0xC7, kFrameThin = 0xC4,
                         kFrameTeeRight = 0xB6, kFrameBottomLeft = 0xC8, kFrameBottomRight = 0xBC;

struct TManagerImage {
  std::array<uint8_t, 2048> Bytes{};

  // Name record k, 0..14 (record 14 only as far as the image reaches: all 48 bytes exist, but
  // only its byte 0 belongs to the records).
  std::span<uint8_t, kRecordSize> Record(int k);
  std::span<const uint8_t, kRecordSize> Record(int k) const;
  std::span<const uint8_t, kRecordSize> FixedLine(int line) const;  // 1..4

  friend bool operator==(const TManagerImage&, const TManagerImage&) = default;
};

}  // namespace veldor

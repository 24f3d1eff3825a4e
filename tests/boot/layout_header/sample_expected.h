// Generated from boot/layout.inc by boot/layout_header.cmake; do not edit.
// The track-0 layout and the boot programs' memory, as the boot programs use them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldor {

namespace mbr_offset {
inline constexpr size_t kFirst = 0xEE;
inline constexpr size_t kNext = 0x10E;
}  // namespace mbr_offset

namespace mgr_offset {
inline constexpr size_t kCountOfBytes = 47;
}  // namespace mgr_offset

namespace boot_memory {
inline constexpr uint32_t kBase = 0x7C00;
inline constexpr uint32_t kBelow = 0x7BFE;
}  // namespace boot_memory

inline constexpr int kTwoWords = 2;

}  // namespace veldor

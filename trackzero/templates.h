// The two templates that the build assembles from boot/ and compiles in as data.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "generated/track_zero_layout.h"
#include "trackzero/manager_image.h"
#include "trackzero/master_boot.h"

namespace veldor {

const TMasterBoot& MasterBootTemplate();
const TManagerImage& ManagerTemplate();

// The 32 bytes that stand directly in front of the 2048 template bytes in the program file,
// by which the upgrade tool finds the template. They exist once in a program: in front of the
// template itself.
std::span<const uint8_t> ManagerTemplateMarker();
inline constexpr size_t kManagerTemplateMarkerSize = 32;

// The first bytes of every boot manager, the template's too: mov ax, 0003h, which is the
// installed word of the layout and the high byte of its operand.
inline constexpr std::array<uint8_t, 3> kManagerStart = {
    static_cast<uint8_t>(kInstalledWord & 0xFF), static_cast<uint8_t>(kInstalledWord >> 8), 0x00};
// Directly behind the 2048 template bytes: their CRC-32 (TemplateCheck), little-endian, so
// that a program file whose template was damaged is known before the template is used.
inline constexpr size_t kManagerTemplateCheckSize = 4;
uint32_t TemplateCheck(const TManagerImage& image);
// Whether this program's own template still agrees with the check the build placed behind it
// (a damaged program file would install a boot manager that does not start).
bool ManagerTemplateIntact();

}  // namespace veldor

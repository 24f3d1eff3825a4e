# Writes the C++ data file of the two templates:
# cmake -DLOADER=.. -DMANAGER=.. -DLOADER_SIZE=.. -DMANAGER_SIZE=.. -DRELEASE_DIGITS=.. -DOUT=.. -P
set(MARKER "VELDOR boot manager template ${RELEASE_DIGITS}")
string(LENGTH "${MARKER}" marker_length)
if(NOT marker_length EQUAL 32)
  message(FATAL_ERROR "the template marker must be 32 bytes")
endif()

function(hex_bytes file expected out)
  file(SIZE "${file}" size)
  if(NOT size EQUAL expected)
    message(FATAL_ERROR "${file} is ${size} bytes, not ${expected}")
  endif()
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# The CRC-32 (reflected, polynomial EDB88320h, as the program's own Crc32) of the bytes of file,
# as four bytes little-endian.
function(crc32_bytes file out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR last "${digits} / 2 - 1")
  set(crc 4294967295)
  foreach(i RANGE 0 ${last})
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR crc "${crc} ^ 0x${byte}")
    foreach(bit RANGE 1 8)
      math(EXPR crc "(${crc} >> 1) ^ (3988292384 & (0 - (${crc} & 1)))")
    endforeach()
  endforeach()
  math(EXPR crc "${crc} ^ 4294967295")
  set(bytes "")
  foreach(shift 0 8 16 24)
    math(EXPR b "(${crc} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND bytes "${b}")
  endforeach()
  list(JOIN bytes "," joined)
  set(${out} "${joined}," PARENT_SCOPE)
endfunction()

hex_bytes("${LOADER}" ${LOADER_SIZE} loader_hex)
hex_bytes("${MANAGER}" ${MANAGER_SIZE} manager_hex)
crc32_bytes("${MANAGER}" manager_crc)
file(WRITE "${OUT}.tmp" "${MARKER}")
file(READ "${OUT}.tmp" marker_hex HEX)
file(REMOVE "${OUT}.tmp")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," marker_hex "${marker_hex}")

file(WRITE "${OUT}" "// Generated from the assembled boot programs; do not edit.
#include <cstdint>
namespace veldor {
extern const uint8_t kMasterBootTemplateBytes[${LOADER_SIZE}];
extern const uint8_t kManagerTemplateBlock[32 + ${MANAGER_SIZE} + 4];
const uint8_t kMasterBootTemplateBytes[${LOADER_SIZE}] = {
${loader_hex}};
// The marker, the manager template and its CRC-32, as one block so that they stay adjacent.
const uint8_t kManagerTemplateBlock[32 + ${MANAGER_SIZE} + 4] = {
${marker_hex}
${manager_hex}
${manager_crc}};
}  // namespace veldor
")

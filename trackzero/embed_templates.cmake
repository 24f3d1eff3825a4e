# Writes the C++ data file of the two templates: cmake -DLOADER=.. -DMANAGER=.. -DOUT=.. -P
set(MARKER "VELDOR boot manager template 160")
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

hex_bytes("${LOADER}" 512 loader_hex)
hex_bytes("${MANAGER}" 2048 manager_hex)
file(WRITE "${OUT}.tmp" "${MARKER}")
file(READ "${OUT}.tmp" marker_hex HEX)
file(REMOVE "${OUT}.tmp")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," marker_hex "${marker_hex}")

file(WRITE "${OUT}" "// Generated from the assembled boot programs; do not edit.
#include <cstdint>
namespace veldor {
extern const uint8_t kMasterBootTemplateBytes[512];
extern const uint8_t kManagerTemplateBlock[32 + 2048];
const uint8_t kMasterBootTemplateBytes[512] = {
${loader_hex}};
// The marker, then the manager template, as one block so that they stay adjacent.
const uint8_t kManagerTemplateBlock[32 + 2048] = {
${marker_hex}
${manager_hex}};
}  // namespace veldor
")

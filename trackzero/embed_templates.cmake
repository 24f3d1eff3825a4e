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

hex_bytes("${LOADER}" ${LOADER_SIZE} loader_hex)
hex_bytes("${MANAGER}" ${MANAGER_SIZE} manager_hex)
file(WRITE "${OUT}.tmp" "${MARKER}")
file(READ "${OUT}.tmp" marker_hex HEX)
file(REMOVE "${OUT}.tmp")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," marker_hex "${marker_hex}")

file(WRITE "${OUT}" "// Generated from the assembled boot programs; do not edit.
#include <cstdint>
namespace veldor {
extern const uint8_t kMasterBootTemplateBytes[${LOADER_SIZE}];
extern const uint8_t kManagerTemplateBlock[32 + ${MANAGER_SIZE}];
const uint8_t kMasterBootTemplateBytes[${LOADER_SIZE}] = {
${loader_hex}};
// The marker, then the manager template, as one block so that they stay adjacent.
const uint8_t kManagerTemplateBlock[32 + ${MANAGER_SIZE}] = {
${marker_hex}
${manager_hex}};
}  // namespace veldor
")

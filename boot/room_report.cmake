# Checks an assembled boot image and reports how many bytes of each of its rooms the code uses.
# Run with -DIMAGE=<bin> -DMAP=<nasm map> -DSIZE=<bytes> -DROOMS=<label:start:end:capacity,...>.

function(fail message)
  # Remove the image so that a broken one never counts as up to date.
  file(REMOVE ${IMAGE})
  message(FATAL_ERROR "${message}")
endfunction()

get_filename_component(image_name ${IMAGE} NAME)
file(SIZE ${IMAGE} actual_size)
if(NOT actual_size EQUAL SIZE)
  fail("${image_name} has ${actual_size} bytes, must have exactly ${SIZE}")
endif()

file(READ ${MAP} map_text)
function(symbol_value name out)
  if(NOT map_text MATCHES "([0-9A-Fa-f]+) +[0-9A-Fa-f]+ +${name}\n")
    fail("${MAP} has no symbol ${name}")
  endif()
  math(EXPR value "0x${CMAKE_MATCH_1}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" rooms "${ROOMS}")
foreach(room IN LISTS rooms)
  string(REPLACE ":" ";" fields "${room}")
  list(GET fields 0 label)
  list(GET fields 1 start_symbol)
  list(GET fields 2 end_symbol)
  list(GET fields 3 capacity)
  symbol_value(${start_symbol} start)
  symbol_value(${end_symbol} end)
  math(EXPR used "${end} - ${start}")
  if(used GREATER capacity)
    fail("${image_name}: ${label} uses ${used} bytes, more than its ${capacity}")
  endif()
  message(STATUS "${image_name}: ${label} uses ${used} of ${capacity} bytes")
endforeach()

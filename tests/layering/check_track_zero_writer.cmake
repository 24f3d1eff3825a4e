# Checks that the sources under ROOT write sectors only through the track-0 writer: the sector
# write of the disk layer (WriteSectors) is called by trackzero/track_zero_writer.cpp alone, and
# a backend's write attempt (WriteAttempt) is reached only from the disk layer's retry loop and
# the track-0 guard that wraps a disk. Tests are not scanned: they prepare their disks directly.
cmake_policy(SET CMP0057 NEW)
set(layers disk trackzero app update ui)
set(writer trackzero/track_zero_writer.cpp)
# Where each call may appear: its declaration and definition, and its one caller.
set(allowed_WriteSectors disk/sector_disk.h disk/sector_disk.cpp ${writer})
set(allowed_WriteAttempt_dirs disk)
set(allowed_WriteAttempt trackzero/track_zero_guard.h trackzero/track_zero_guard.cpp)

foreach(layer ${layers})
  if(NOT IS_DIRECTORY ${ROOT}/${layer})
    message(FATAL_ERROR "${ROOT}/${layer} is missing: the check would prove nothing")
  endif()
endforeach()
if(NOT EXISTS ${ROOT}/${writer})
  message(FATAL_ERROR "${writer} is missing: the check would prove nothing")
endif()
file(READ ${ROOT}/${writer} writer_text)
if(NOT writer_text MATCHES "WriteSectors\\(")
  message(FATAL_ERROR "${writer} no longer calls WriteSectors: the check would prove nothing")
endif()

set(violations)
foreach(layer ${layers})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${ROOT}/${source} lines REGEX "Write(Sectors|Attempt)[ \t]*\\(")
    foreach(line ${lines})
      # Comments may name the calls.
      string(REGEX REPLACE "//.*" "" code "${line}")
      if(code MATCHES "WriteSectors[ \t]*\\(" AND NOT source IN_LIST allowed_WriteSectors)
        list(APPEND violations "${source}: ${line}")
      endif()
      if(code MATCHES "WriteAttempt[ \t]*\\(" AND NOT layer IN_LIST allowed_WriteAttempt_dirs
         AND NOT source IN_LIST allowed_WriteAttempt)
        list(APPEND violations "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "sectors written outside ${writer}:\n  ${text}")
endif()

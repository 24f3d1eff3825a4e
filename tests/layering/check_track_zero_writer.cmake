# Checks that the sources under ROOT reach track 0 only through the track-0 writer:
# - the sector write of the disk layer (WriteSectors) is called by trackzero/track_zero_writer.cpp
#   alone, and a backend's write attempt (WriteAttempt) only by the disk layer's retry loop;
# - above trackzero/ nothing reads track 0 past the writer (ReadTrackZero, ReadTrackZeroSectors,
#   ReadSectors, ReadAttempt), since the writer compares with what the program read before it
#   writes;
# - the guard that makes that comparison (TTrackZeroGuard) is named by the writer alone, and no
#   disk wraps another outside disk/ (no class derives from TSectorDisk there).
# Tests are not scanned: they prepare their disks directly.
cmake_policy(SET CMP0057 NEW)
cmake_policy(SET CMP0007 NEW)
set(layers disk trackzero app update ui)
set(writer trackzero/track_zero_writer.cpp)
# Where each call may appear: its declaration and definition, and its one caller.
set(allowed_WriteSectors disk/sector_disk.h disk/sector_disk.cpp ${writer})
set(allowed_WriteAttempt_dirs disk)
set(allowed_Read_dirs disk trackzero)
set(allowed_Guard trackzero/track_zero_guard.h trackzero/track_zero_guard.cpp
                  trackzero/track_zero_writer.h ${writer})
set(allowed_Backend_dirs disk)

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

set(write_pattern "Write(Sectors|Attempt)[ \t]*\\(")
set(read_pattern "(ReadTrackZero|ReadTrackZeroSectors|ReadSectors|ReadAttempt)[ \t]*\\(")
set(guard_pattern "TTrackZeroGuard")
set(backend_pattern "public[ \t]+(veldor::)?TSectorDisk")

set(violations)
foreach(layer ${layers})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${ROOT}/${source} lines
         REGEX "${write_pattern}|${read_pattern}|${guard_pattern}|${backend_pattern}")
    foreach(line ${lines})
      # Comments may name the calls.
      string(REGEX REPLACE "//.*" "" code "${line}")
      if(code MATCHES "WriteSectors[ \t]*\\(" AND NOT source IN_LIST allowed_WriteSectors)
        list(APPEND violations "${source}: ${line}")
      endif()
      if(code MATCHES "WriteAttempt[ \t]*\\(" AND NOT layer IN_LIST allowed_WriteAttempt_dirs)
        list(APPEND violations "${source}: ${line}")
      endif()
      if(code MATCHES "${read_pattern}" AND NOT layer IN_LIST allowed_Read_dirs)
        list(APPEND violations "${source}: a read past the writer: ${line}")
      endif()
      if(code MATCHES "${guard_pattern}" AND NOT source IN_LIST allowed_Guard)
        list(APPEND violations "${source}: the guard outside the writer: ${line}")
      endif()
      if(code MATCHES "${backend_pattern}" AND NOT layer IN_LIST allowed_Backend_dirs)
        list(APPEND violations "${source}: a disk outside disk/: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "track 0 reached outside ${writer}:\n  ${text}")
endif()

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
# Each rule: what it looks for, the files or layers where that may appear, and how a violation
# is named. A sector write may appear in its declaration and definition and its one caller.
set(rules WriteSectors WriteAttempt Read Guard Backend)
set(pattern_WriteSectors "WriteSectors[ \t]*\\(")
set(files_WriteSectors disk/sector_disk.h disk/sector_disk.cpp ${writer})
set(pattern_WriteAttempt "WriteAttempt[ \t]*\\(")
set(layers_WriteAttempt disk)
set(pattern_Read "(ReadTrackZero|ReadTrackZeroSectors|ReadSectors|ReadAttempt)[ \t]*\\(")
set(layers_Read disk trackzero)
set(label_Read "a read past the writer: ")
set(pattern_Guard "TTrackZeroGuard")
set(files_Guard trackzero/track_zero_guard.h trackzero/track_zero_guard.cpp
                trackzero/track_zero_writer.h ${writer})
set(label_Guard "the guard outside the writer: ")
set(pattern_Backend "public[ \t]+(veldor::)?TSectorDisk")
set(layers_Backend disk)
set(label_Backend "a disk outside disk/: ")
set(any)
foreach(rule ${rules})
  list(APPEND any "${pattern_${rule}}")
endforeach()
list(JOIN any "|" any)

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
    file(STRINGS ${ROOT}/${source} lines REGEX "${any}")
    foreach(line ${lines})
      # Comments may name the calls.
      string(REGEX REPLACE "//.*" "" code "${line}")
      foreach(rule ${rules})
        if(code MATCHES "${pattern_${rule}}" AND NOT source IN_LIST files_${rule}
           AND NOT layer IN_LIST layers_${rule})
          list(APPEND violations "${source}: ${label_${rule}}${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "track 0 reached outside ${writer}:\n  ${text}")
endif()

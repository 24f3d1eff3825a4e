# Checks that the sources of the veldor program under ROOT (app/ and ui/) leave the track-0
# images to their owner, app/tables.h: no other file reaches an image as a data member
# (state.MasterBoot, state.Manager), reads track 0 into images of its own, or keeps the lines
# of the main window's lists, which are rendered from the tables at each redraw.
cmake_policy(SET CMP0057 NEW)
set(layers app ui)
set(owner app/tables.h app/tables.cpp)
set(rules
  "(state_?|State)\\.(MasterBoot|Manager)([^A-Za-z0-9_(]|$)" "an image as a data member"
  "ReadTrackZero[ \t]*\\(" "a read of track 0 into images"
  "(PrimaryList|BootList)\\.Lines" "kept lines of a main-window list"
  "ListsChanged" "a callback for kept lines")

foreach(layer ${layers})
  if(NOT IS_DIRECTORY ${ROOT}/${layer})
    message(FATAL_ERROR "${ROOT}/${layer} is missing: the check would prove nothing")
  endif()
endforeach()
foreach(file ${owner} app/program_state.h)
  if(NOT EXISTS ${ROOT}/${file})
    message(FATAL_ERROR "${file} is missing: the check would prove nothing")
  endif()
endforeach()

set(violations)
list(LENGTH rules n)
math(EXPR last "${n} - 1")
foreach(layer ${layers})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    if(source IN_LIST owner)
      continue()
    endif()
    file(STRINGS ${ROOT}/${source} lines)
    foreach(line ${lines})
      # Comments may name them.
      string(REGEX REPLACE "//.*" "" code "${line}")
      foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET rules ${i} pattern)
        list(GET rules ${j} what)
        if(code MATCHES "${pattern}")
          list(APPEND violations "${source}: ${what}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
# The program state holds the tables, never an image of its own.
file(STRINGS ${ROOT}/app/program_state.h members REGEX "^[ \t]*(TMasterBoot|TManagerImage)[ \t]+[A-Za-z_]+")
foreach(line ${members})
  list(APPEND violations "app/program_state.h: an image beside the tables: ${line}")
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "the tables touched outside ${owner}:\n  ${text}")
endif()

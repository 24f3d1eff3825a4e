# cmake -DROOT=<folder> -DBUILT=<path|path...> [-DSKIPPED=<folder;...>] -P unbuilt_sources_check.cmake
# runs the configuration's check for sources no program builds on a tree of its own.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/unbuilt_sources.cmake)
string(REPLACE "|" ";" built "${BUILT}")
veldor_refuse_unbuilt_sources(${ROOT} "${built}" "${SKIPPED}")

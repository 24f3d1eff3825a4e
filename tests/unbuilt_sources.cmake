# The test folders collect their programs' sources by pattern (*_test.cpp, terminal_*_test.cpp)
# or by list, so a file renamed out of its pattern or left off its list would drop out of the
# build without a word, and its tests with it. veldor_refuse_unbuilt_sources stops the
# configuration instead and names each such file.

# The absolute paths of the sources of every target defined in `dir` and its subdirectories.
function(veldor_built_sources dir out)
  set(built)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(base ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")  # $<TARGET_OBJECTS:...>: objects, not sources of the folder
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
      list(APPEND built ${path})
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    veldor_built_sources(${subdir} below)
    list(APPEND built ${below})
  endforeach()
  set(${out} ${built} PARENT_SCOPE)
endfunction()

# Every .cpp under root, except in the folders `skipped` (relative to root; folders that are
# not configured), must be among `built` (absolute paths); else a fatal error names each one.
function(veldor_refuse_unbuilt_sources root built skipped)
  # A file added or renamed later must configure the build again, so that it is looked at.
  set(depends)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(depends CONFIGURE_DEPENDS)
  endif()
  file(GLOB_RECURSE sources ${depends} RELATIVE ${root} ${root}/*.cpp)
  set(unbuilt)
  foreach(source IN LISTS sources)
    set(skip FALSE)
    foreach(folder IN LISTS skipped)
      if(source MATCHES "^${folder}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(NOT skip AND NOT "${root}/${source}" IN_LIST built)
      list(APPEND unbuilt ${source})
    endif()
  endforeach()
  if(unbuilt)
    list(JOIN unbuilt ", " names)
    message(FATAL_ERROR
            "no program of ${root} builds ${names}: name a test as its folder's CMakeLists.txt "
            "collects them (*_test.cpp, terminal_*_test.cpp, ...), or list the file with the "
            "sources of the program it belongs to")
  endif()
endfunction()

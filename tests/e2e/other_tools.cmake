# veldor beside other partitioning programs: each case changes an installed disk with sfdisk or
# parted, lets veldor in the terminal harness find and mend what they did, and boots the disk in
# QEMU. Without QEMU, fdisk, sfdisk, parted or mkfs.fat the tests report themselves skipped.
if(TARGET veldor_terminal_harness)
  add_executable(e2e_other_tools_tests ${CMAKE_CURRENT_LIST_DIR}/other_tools_test.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/qemu_machine.cpp)
  target_link_libraries(e2e_other_tools_tests PRIVATE veldor_terminal_harness veldor_trackzero
                                                      GTest::gtest_main)
  add_dependencies(e2e_other_tools_tests veldor)
  gtest_discover_tests(e2e_other_tools_tests PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

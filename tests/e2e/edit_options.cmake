# The Edit partition and Options dialogs end to end: veldor in the terminal changes an image,
# and QEMU boots the options it saved. Included by CMakeLists.txt next to this file.
if(TARGET veldor_terminal_harness)
  add_executable(e2e_edit_options_tests
    ${CMAKE_CURRENT_LIST_DIR}/edit_options_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qemu_machine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/test_disks.cpp)
  target_link_libraries(e2e_edit_options_tests PRIVATE veldor_terminal_harness veldor_trackzero
                                                       GTest::gtest_main)
  add_dependencies(e2e_edit_options_tests veldor)
  # veldor typed at a person's pace, then a boot that counts five seconds down.
  gtest_discover_tests(e2e_edit_options_tests PROPERTIES TIMEOUT 180 LABELS e2e)
endif()

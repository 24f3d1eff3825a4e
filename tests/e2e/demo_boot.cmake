# The demo's QEMU command, as scripts/demo prints it, run in a terminal without any display:
# the boot manager's menu and the demo partitions' boot message show in the terminal.
if(TARGET veldor_terminal_harness AND TARGET veldor_trackzero)
  add_executable(e2e_demo_boot_tests ${CMAKE_CURRENT_LIST_DIR}/demo_boot_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/qemu_machine.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/support/run_program.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/support/test_disks.cpp)
  target_link_libraries(e2e_demo_boot_tests PRIVATE veldor_terminal_harness veldor_trackzero
                                                    GTest::gtest_main)
  target_compile_definitions(e2e_demo_boot_tests PRIVATE
                             VELDOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             VELDOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(e2e_demo_boot_tests PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

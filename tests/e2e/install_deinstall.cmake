# The install -> real boot -> deinstall path: veldor in the terminal harness and a boot in QEMU.
# Without QEMU, fdisk or mkfs.fat the test reports itself skipped with the reason.
if(TARGET veldor_terminal_harness)
  add_executable(e2e_install_tests ${CMAKE_CURRENT_LIST_DIR}/install_deinstall_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/qemu_machine.cpp)
  target_link_libraries(e2e_install_tests PRIVATE veldor_terminal_harness veldor_trackzero
                                                  GTest::gtest_main)
  add_dependencies(e2e_install_tests veldor)
  gtest_discover_tests(e2e_install_tests PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

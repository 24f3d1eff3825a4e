# A dynamic VHD from qemu-img: installed over by veldor in the terminal harness, booted by QEMU as
# format=vpc; and a qcow2 refused. Without QEMU, qemu-img, fdisk or mkfs.fat the tests report
# themselves skipped with the reason.
if(TARGET veldor_terminal_harness)
  add_executable(e2e_vhd_tests ${CMAKE_CURRENT_LIST_DIR}/vhd_install_test.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/qemu_machine.cpp)
  target_link_libraries(e2e_vhd_tests PRIVATE veldor_terminal_harness veldor_trackzero
                                              GTest::gtest_main)
  add_dependencies(e2e_vhd_tests veldor)
  gtest_discover_tests(e2e_vhd_tests PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

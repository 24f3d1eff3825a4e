# veldor --list and --json run as a script would: no terminal, output in pipes.
if(TARGET veldor_terminal_harness AND TARGET veldor_trackzero)
  add_executable(e2e_listing_tests ${CMAKE_CURRENT_LIST_DIR}/listing_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/run_program.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/test_disks.cpp)
  target_link_libraries(e2e_listing_tests PRIVATE veldor_terminal_harness veldor_trackzero
                                                  veldor_test_support GTest::gtest_main)
  add_dependencies(e2e_listing_tests veldor)
  gtest_discover_tests(e2e_listing_tests PROPERTIES TIMEOUT 120 LABELS e2e)
endif()

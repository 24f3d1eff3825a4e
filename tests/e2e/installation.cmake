# The installed layout: cmake --install into a scratch prefix, then the installed programs,
# manual pages and bash completions are run as a user would.
if(TARGET veldor_terminal_harness AND TARGET update)
  add_executable(e2e_installation_tests ${CMAKE_CURRENT_LIST_DIR}/installation_test.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/support/run_program.cpp)
  target_link_libraries(e2e_installation_tests PRIVATE veldor_terminal_harness GTest::gtest_main)
  target_compile_definitions(e2e_installation_tests PRIVATE
                             VELDOR_CMAKE_COMMAND="${CMAKE_COMMAND}"
                             VELDOR_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(e2e_installation_tests veldor update veldor_man_pages)
  gtest_discover_tests(e2e_installation_tests PROPERTIES TIMEOUT 120 LABELS e2e)
endif()

# screen end-to-end tests: the processing status screen in a real terminal (tmux)
# and without one. screen_driver is a test fixture, not a program of the suite: it
# draws the status screen step by step on command.
add_executable(screen_driver screen_driver.cc)
target_link_libraries(screen_driver PRIVATE zk_status_screen)
set_target_properties(screen_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
zk_warnings(screen_driver)

zk_test(e2e_screen_test SOURCES
  screen_e2e_test.cc
  hatch_screen_test.cc
  zelkor_screen_test.cc
  DEPS zk_e2e_screen zk_wildcat zk_db zk_wildcat_files zk_core
  NEEDS_PROGRAMS)
target_compile_definitions(e2e_screen_test PRIVATE
  ZK_SCREEN_DRIVER="$<TARGET_FILE:screen_driver>")
add_dependencies(e2e_screen_test screen_driver)

# util end-to-end tests: zkutil's command line (/C, /I, usage, start-up) run as a
# sysop runs it, and its full-screen menu, rebuilds and importer under tmux.
zk_test(e2e_util_test SOURCES
  zkutil_cli_test.cc
  DEPS zk_e2e_support zk_core
  NEEDS_PROGRAMS)

zk_test(e2e_util_screen_test SOURCES
  zkutil_screen_test.cc
  DEPS zk_e2e_screen zk_area_files zk_db zk_core
  NEEDS_PROGRAMS)

# foundation end-to-end tests: zelkor's command line, start-up, log and exit
# procedure, and the zkadmin init installation they run on.
zk_test(e2e_foundation_test SOURCES
  zelkor_startup_test.cc
  zelkor_run_test.cc
  zelkor_init_test.cc
  DEPS zk_e2e_support zk_wildcat_files zk_core
  NEEDS_PROGRAMS)

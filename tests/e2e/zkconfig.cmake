# zkconfig end-to-end tests: the editor in a real terminal (tmux, 80 x 25) on a
# sample installation, its changes read back with zkadmin.
zk_test(e2e_zkconfig_test SOURCES
  zkconfig_e2e_test.cc
  DEPS zk_e2e_screen zk_core
  NEEDS_PROGRAMS)
# The file echo manager end to end.
zk_test(e2e_zkconfig_areas_test SOURCES
  zkconfig_areas_test.cc
  DEPS zk_e2e_screen zk_db zk_core
  NEEDS_PROGRAMS)
# The node manager end to end.
zk_test(e2e_zkconfig_nodes_test SOURCES
  zkconfig_nodes_test.cc
  DEPS zk_e2e_screen zk_db zk_core
  NEEDS_PROGRAMS)
# Group and security-flag names and global modify end to end.
zk_test(e2e_zkconfig_names_test SOURCES
  zkconfig_names_test.cc
  DEPS zk_e2e_screen zk_db zk_core
  NEEDS_PROGRAMS)
# Announce Setup end to end.
zk_test(e2e_zkconfig_announce_test SOURCES
  zkconfig_announce_test.cc
  DEPS zk_e2e_screen zk_db zk_core
  NEEDS_PROGRAMS)

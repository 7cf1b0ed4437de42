# db end-to-end tests: zkadmin area/node/dump on a zkadmin init installation, and
# zelkor opening and creating the area and node databases.
zk_test(db_e2e_test SOURCES db_e2e_test.cc DEPS zk_core NEEDS_PROGRAMS)
zk_test(config_admin_e2e_test SOURCES config_admin_e2e_test.cc DEPS zk_core NEEDS_PROGRAMS)

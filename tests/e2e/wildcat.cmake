# wildcat end-to-end tests: zkadmin post, dump conference, dump files and dump words
# on an installation made by zkadmin init.
zk_test(wildcat_e2e_test SOURCES wildcat_e2e_test.cc DEPS zk_wildcat NEEDS_PROGRAMS)

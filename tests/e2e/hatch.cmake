# zkhatch end to end: help cases, hatches into areas with and without downlinks,
# the origin forms, refused files and descriptions, the round trip into a second
# installation and crashmail routing the attaches.
zk_test(hatch_e2e_test SOURCES hatch_e2e_test.cc DEPS zk_e2e_support zk_db NEEDS_PROGRAMS)

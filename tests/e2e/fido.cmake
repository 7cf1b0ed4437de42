# fido end-to-end tests: zkcrc32, zkadmin dump msg, and crashmail reading our messages.
zk_test(fido_e2e_test SOURCES fido_e2e_test.cc DEPS zk_e2e_support zk_fido NEEDS_PROGRAMS)

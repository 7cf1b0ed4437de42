# zelkor FILE end to end: the inbound pipeline, forwarding, bad files, announce,
# clean-up.
zk_test(pipeline_e2e_test SOURCES pipeline_test.cc DEPS zk_e2e_support zk_platform NEEDS_PROGRAMS)
zk_test(dupe_check_e2e_test SOURCES dupe_check_test.cc DEPS zk_e2e_support zk_platform NEEDS_PROGRAMS)

# zelkor FILE end to end: the inbound pipeline, forwarding, bad files, announce,
# clean-up.
find_package(ZLIB REQUIRED)
zk_test(pipeline_e2e_test SOURCES pipeline_test.cc pipeline_support.cc
        DEPS zk_platform ZLIB::ZLIB NEEDS_PROGRAMS)

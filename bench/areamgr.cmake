# The area manager: requests per second, conferences of 1,000 and 20,000 messages.
add_executable(areamgr_bench areamgr_bench.cc)
target_link_libraries(areamgr_bench PRIVATE zk_areamgr benchmark::benchmark)
set_target_properties(areamgr_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
zk_warnings(areamgr_bench)

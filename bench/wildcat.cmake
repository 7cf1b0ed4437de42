# wildcat benchmarks: adding files to a file database (empty against 100,000 files).
add_executable(filedb_bench filedb_bench.cc)
target_link_libraries(filedb_bench PRIVATE zk_wildcat benchmark::benchmark)
set_target_properties(filedb_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
zk_warnings(filedb_bench)

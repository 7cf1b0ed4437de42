# isam benchmarks: exact find and Add through KeyedDatabase on databases of 1,000
# and 100,000 records (both must stay logarithmic).
add_executable(isam_bench isam_bench.cc)
target_link_libraries(isam_bench PRIVATE zk_db zk_testing benchmark::benchmark benchmark::benchmark_main)
set_target_properties(isam_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
zk_warnings(isam_bench)

# fido benchmarks: the CRC-32 forms over memory, and the file CRC over a file in
# the page cache. bench/crc_vs_cat.sh compares the zkcrc32 program with cat and
# with Python's zlib.crc32.
add_executable(crc_bench crc_bench.cc)
target_link_libraries(crc_bench PRIVATE zk_fido benchmark::benchmark benchmark::benchmark_main)
zk_warnings(crc_bench)

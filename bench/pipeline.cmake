# The FILE run: throughput, scale, large files and memory, measured on the real
# programs by bench/toss_bench.sh. make_filedb fills a file database for the scale
# case; it lives in bench-tools/ so that run.sh does not start it as a benchmark.
add_executable(make_filedb make_filedb.cc)
target_link_libraries(make_filedb PRIVATE zk_wildcat)
set_target_properties(make_filedb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench-tools)
zk_warnings(make_filedb)

# make_dupes fills the duplicate check's CRC database for bench/dupe_bench.sh.
add_executable(make_dupes make_dupes.cc)
target_link_libraries(make_dupes PRIVATE zk_db)
set_target_properties(make_dupes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench-tools)
zk_warnings(make_dupes)

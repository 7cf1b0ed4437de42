# fido fuzz targets (libFuzzer). fuzz/run.sh configures the build with coverage
# instrumentation for every library and runs each *_fuzz target.
foreach(target tic_fuzz msg_fuzz)
  add_executable(${target} ${target}.cc)
  target_link_libraries(${target} PRIVATE zk_fido)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  zk_warnings(${target})
endforeach()

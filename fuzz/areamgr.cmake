# areamgr fuzz target: the request parser, the macro expander and the message text.
add_executable(areamgr_fuzz areamgr_fuzz.cc)
target_link_libraries(areamgr_fuzz PRIVATE zk_areamgr)
target_compile_options(areamgr_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(areamgr_fuzz PRIVATE -fsanitize=fuzzer)
zk_warnings(areamgr_fuzz)

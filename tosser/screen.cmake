# The processing status screen.
zk_library(zk_status_screen SOURCES status_screen_stub.cc DEPS zk_run_state zk_core)

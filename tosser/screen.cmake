# The processing status screen, on the terminal layer of platform/.
zk_library(zk_status_screen SOURCES status_screen.cc
  DEPS zk_ui zk_run_state zk_core)
zk_test(status_screen_test SOURCES status_screen_test.cc DEPS zk_status_screen)

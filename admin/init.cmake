list(APPEND ZKADMIN_SOURCES cmd_init.cc)

list(APPEND ZKADMIN_SOURCES cmd_announce.cc)

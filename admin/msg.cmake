list(APPEND ZKADMIN_SOURCES cmd_msg.cc)

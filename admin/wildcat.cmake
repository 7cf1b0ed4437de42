list(APPEND ZKADMIN_SOURCES cmd_wildcat.cc)

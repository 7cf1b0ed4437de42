# Message base, user conference file, file databases and quick index (library zk_wildcat).
zk_library(zk_wildcat SOURCES
  file_record.cc
  msg_header.cc
  quickindex.cc
  quickindex_reader.cc
  wordcut.cc
  DEPS zk_core)

zk_test(wildcat_index_test SOURCES
  file_record_test.cc
  msg_header_test.cc
  quickindex_test.cc
  wordcut_test.cc
  DEPS zk_wildcat)

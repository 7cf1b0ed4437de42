# The database layer over isam/ (library zk_db): KeyedDatabase, the area and node
# databases, the group and security-flag name files.
zk_library(zk_db SOURCES
  keyeddb.cc
  areadb.cc
  nodedb.cc
  names.cc
  DEPS zk_isam zk_core zk_platform)

zk_test(db_test SOURCES
  keyeddb_test.cc
  areadb_test.cc
  nodedb_test.cc
  names_test.cc
  DEPS zk_db)

# MAKEWILD.DAT, NODEINFO.DAT, FILEAREA.DAT, CONFDESC.DAT and the DOS names of the file
# areas (library zk_wildcat_files).
zk_library(zk_wildcat_files SOURCES
  makewild.cc
  nodeinfo.cc
  filearea.cc
  confdesc.cc
  dos_name.cc
  DEPS zk_core)

zk_test(wildcat_files_test SOURCES
  makewild_test.cc
  nodeinfo_test.cc
  filearea_test.cc
  confdesc_test.cc
  dos_name_test.cc
  DEPS zk_wildcat_files)

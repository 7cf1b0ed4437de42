# make install: the layout of an installed Zelkor under PREFIX (DESTDIR honoured).
#
#   PREFIX/lib/zelkor/       the six programs (zelkor, zkhatch, zkconfig, zkutil,
#                            zkcrc32, zkadmin)
#   PREFIX/bin/              links to the programs that do not take their home
#                            directory from their own path: zkconfig, zkutil and
#                            zkcrc32 work in the current directory, zkadmin takes
#                            HOME on its command line
#   PREFIX/share/zelkor/     help files and default templates, found by zkadmin init
#   PREFIX/share/man/man1,5  the manual pages
#
# zelkor and zkhatch read ZKCONFIG.DAT beside the path they were started by, so
# they are linked into each home directory (zkadmin init does it) rather than run
# from PATH.

set(ZK_BIN_LINKS zkconfig zkutil zkcrc32 zkadmin)

install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  foreach(program ${ZK_BIN_LINKS})
    file(CREATE_LINK \"../${ZK_INSTALL_PROGDIR}/\${program}\" \"\${bindir}/\${program}\" SYMBOLIC)
    # The manifest names installed files without DESTDIR, as CMake's own entries do.
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/bin/\${program}\")
    message(STATUS \"Installing: \${bindir}/\${program} -> ../${ZK_INSTALL_PROGDIR}/\${program}\")
  endforeach()
")

file(GLOB ZK_MAN1 ${PROJECT_SOURCE_DIR}/docs/man/*.1)
file(GLOB ZK_MAN5 ${PROJECT_SOURCE_DIR}/docs/man/*.5)
install(FILES ${ZK_MAN1} DESTINATION share/man/man1)
install(FILES ${ZK_MAN5} DESTINATION share/man/man5)
install(FILES ${PROJECT_SOURCE_DIR}/docs/setup.md DESTINATION share/doc/zelkor OPTIONAL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples/ DESTINATION share/doc/zelkor/examples
        OPTIONAL)

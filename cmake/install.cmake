# What `cmake --install` puts where. On Linux: the programs under bin/ (the checkers where
# GRADING_CHECKER_DIR says), the README, the docs and the example contest under
# share/doc/grading/, and the manual page of contest, made from its own help at build time.
# On Windows: one folder with the eight programs, the README and the docs that concern them.
# The checkers' pages are installed among the docs, as docs/checkers/NAME.md
# (cmake/InstalledPages.cmake).
include(GNUInstallDirs)
include(InstalledPages)
get_property(checkers GLOBAL PROPERTY GRADING_CHECKERS)
list(TRANSFORM checkers PREPEND checkers/ OUTPUT_VARIABLE checker_pages)
list(TRANSFORM checker_pages APPEND /README.md)

if(WIN32)
  install(TARGETS ${checkers} RUNTIME DESTINATION .)
  foreach(page README.md docs/windows.md ${checker_pages})
    grading_install_page(${page} .)
  endforeach()
  return()
endif()

# A Debian package cannot put the checkers into /usr/bin: boxes and cover are the names of
# programs that other Debian packages install there.
set(GRADING_CHECKER_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
  "Where cmake --install puts the checker programs, relative to the prefix")
install(TARGETS ${checkers} RUNTIME DESTINATION ${GRADING_CHECKER_DIR})
install(TARGETS contest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS contest-box-init RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/grading)

file(GLOB pages RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(page README.md ${pages} ${checker_pages})
  grading_install_page(${page} ${CMAKE_INSTALL_DOCDIR})
endforeach()
# The schema of results.json, which docs/results-json.md links.
install(FILES docs/results.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/contest examples/contestants examples/programs
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(manual ${PROJECT_BINARY_DIR}/man/contest.1)
# A cross build's tool gives its help under the emulator.
set(manual_tool $<TARGET_FILE:contest>)
if(CMAKE_CROSSCOMPILING)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  set(manual_tool ${PROJECT_BINARY_DIR}/man/contest-emulated)
  file(GENERATE OUTPUT ${manual_tool}
    CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:contest>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
endif()
add_custom_command(OUTPUT ${manual} ${manual}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${PROJECT_SOURCE_DIR}/tools/contest/make-manual
          ${manual_tool} "${PROJECT_NAME} ${PROJECT_VERSION}" ${manual}
  COMMAND gzip -9nkf ${manual}
  DEPENDS contest ${PROJECT_SOURCE_DIR}/tools/contest/make-manual
  COMMENT "Writing the manual page of contest from its help"
  VERBATIM)
add_custom_target(contest_manual ALL DEPENDS ${manual}.gz)
install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Packages made with cpack from an installed build: a Debian package on Linux (the package
# preset), a zip of the programs and their docs for Windows (the windows preset).
# docs/packaging.md tells juries what is in them.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Seed b3ac318a maintainers")
set(CPACK_PACKAGE_CONTACT "Seed b3ac318a maintainers <maintainers@users.noreply.c-seed-b3ac318a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checker programs and jury tool for a programming contest")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
# A cross build's package is for its target's architecture, which dpkg names from the
# compiler's GNU type; otherwise cpack takes the build host's.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE target_type OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_CXX_COMPILER}
            dpkg-architecture --host-type ${target_type} --query DEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Eight checker programs grade contestants' outputs of a programming contest,\n"
  "one per task, on one grading harness: each is started once per contestant in\n"
  "that contestant's working directory, judges every test against the jury's\n"
  "files and writes a grade file. The contest tool checks a contest directory,\n"
  "grades every contestant in parallel and writes the standings as CSV and as a\n"
  "page.")
# The shared libraries come from dpkg-shlibdeps, which reads a cross build's from the target
# architecture's Debian packages (libc6:arm64 and the like); the sandbox that runs
# contestants' programs is bubblewrap.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS bubblewrap)
# contest build's default commands compile C, C++, Free Pascal and Python: their compilers, as
# install-prerequisites --build installs them. A lab's runs go over ssh with GNU parallel,
# which carries a job's files with rsync.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gcc, g++, fp-compiler, python3, parallel, rsync, openssh-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian's own files: the copyright and the changelog, compressed as Debian keeps it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with \"${changelog_head}\": its latest "
                      "entry must be version ${PROJECT_VERSION}, the project's")
endif()
set(changelog ${PROJECT_BINARY_DIR}/debian/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${changelog}
  COMMAND gzip -9nf ${changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog}.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)

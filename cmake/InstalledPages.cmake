# The pages for juries as they are installed. Each checker's page lies beside its code,
# checkers/NAME/README.md, and is installed among the docs as docs/checkers/NAME.md; every
# other page keeps its place relative to the README. The links between pages are written for
# the source tree, so each installed page is a copy made at configure time with its links
# pointing where their pages are installed.

# The installed place of a page of the source tree, both relative to their tree's root.
function(grading_installed_page_path page out)
  if(page MATCHES "^checkers/([^/]+)/README\\.md$")
    set(${out} docs/checkers/${CMAKE_MATCH_1}.md PARENT_SCOPE)
  else()
    set(${out} ${page} PARENT_SCOPE)
  endif()
endfunction()

# grading_install_page(PAGE DESTINATION): installs the page PAGE (relative to the project's
# root) below DESTINATION at its installed place, with its links rewritten.
function(grading_install_page page destination)
  set(source ${PROJECT_SOURCE_DIR}/${page})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  grading_installed_page_path(${page} installed)
  cmake_path(GET page PARENT_PATH from)
  cmake_path(GET installed PARENT_PATH to)

  file(READ ${source} text)
  # A link to a file of the tree: "](TARGET)" or "](TARGET#ANCHOR)", no scheme. The bracket is
  # left out of the list, where it would keep the items from being split.
  string(REGEX MATCHALL "\\]\\([^)#:]+[)#]" links "${text}")
  string(REPLACE "](" "(" links "${links}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\((.*)([)#])$" "\\1" target "${link}")
    string(REGEX REPLACE "^\\((.*)([)#])$" "\\2" end "${link}")
    if(from)
      set(target "${from}/${target}")
    endif()
    cmake_path(SET linked NORMALIZE "${target}")
    grading_installed_page_path(${linked} linked)
    set(linked "/${linked}")
    cmake_path(RELATIVE_PATH linked BASE_DIRECTORY "/${to}" OUTPUT_VARIABLE linked)
    string(REPLACE "]${link}" "](${linked}${end}" text "${text}")
  endforeach()

  # Written only when it changes, so an unchanged page is not installed anew.
  set(copy ${PROJECT_BINARY_DIR}/installed-pages/${installed})
  set(written "")
  if(EXISTS ${copy})
    file(READ ${copy} written)
  endif()
  if(NOT "${written}" STREQUAL "${text}")
    file(WRITE ${copy} "${text}")
  endif()
  install(FILES ${copy} DESTINATION ${destination}/${to})
endfunction()

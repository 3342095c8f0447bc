# Every text that names a release names the project's version: the newest entries of the
# Debian changelog and of the AppStream releases, and the manual pages' footers. Bumping the
# version without them would ship notes of an older release.
#   cmake -DVERSION=<x.y.z.w> -DCHANGELOG=<file> -DMETAINFO=<file> -DMAN_DIR=<dir> -P check_versions.cmake
set(failures "")

file(STRINGS "${CHANGELOG}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^pelikon \\(([^)]+)\\)")
  string(APPEND failures "${CHANGELOG}: no entry at the top\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "${CHANGELOG}: newest entry ${CMAKE_MATCH_1}\n")
endif()

file(READ "${METAINFO}" metainfo)
if(NOT metainfo MATCHES "<release [^>]*version=\"([^\"]+)\"")
  string(APPEND failures "${METAINFO}: no release\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "${METAINFO}: newest release ${CMAKE_MATCH_1}\n")
endif()

file(GLOB pages "${MAN_DIR}/*.1")
if(NOT pages)
  string(APPEND failures "${MAN_DIR}: no manual pages\n")
endif()
foreach(page IN LISTS pages)
  file(STRINGS "${page}" title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"Pelikon ([^\"]+)\"")
    string(APPEND failures "${page}: no version in .TH\n")
  elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND failures "${page}: version ${CMAKE_MATCH_1}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The project's version is ${VERSION}, but\n${failures}")
endif()

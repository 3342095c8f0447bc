# pelikon_curl: the libcurl the gateway client links.
#
# The gateway speaks plain HTTP. Debian's libcurl is built with every protocol and brings
# OpenSSL, GnuTLS, Kerberos, LDAP, SSH and RTMP into the process with the first request, some
# 9 MiB of a small tray program. Where scripts/fetch-curl-source.sh has put Debian's source of
# curl in .deps/curl, a static libcurl with HTTP alone is built from it here; elsewhere (or
# with PELIKON_HTTP_ONLY_CURL off) the system's libcurl is linked.
set(PELIKON_CURL_SOURCE "${PROJECT_SOURCE_DIR}/.deps/curl" CACHE PATH
    "Source of curl for the HTTP-only libcurl (scripts/fetch-curl-source.sh fetches it)")
if(EXISTS "${PELIKON_CURL_SOURCE}/CMakeLists.txt")
  set(curl_source_found ON)
else()
  set(curl_source_found OFF)
endif()
option(PELIKON_HTTP_ONLY_CURL "Build and link a static libcurl for plain HTTP only" ${curl_source_found})

add_library(pelikon_curl INTERFACE)
if(PELIKON_HTTP_ONLY_CURL)
  if(NOT curl_source_found)
    message(FATAL_ERROR "No curl source in ${PELIKON_CURL_SOURCE}: run scripts/fetch-curl-source.sh")
  endif()
  include(ExternalProject)
  set(prefix "${CMAKE_BINARY_DIR}/curl-http")
  set(library "${prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}curl${CMAKE_STATIC_LIBRARY_SUFFIX}")
  set(compiler)
  if(CMAKE_C_COMPILER)
    set(compiler -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
  endif()
  ExternalProject_Add(curl_http
    SOURCE_DIR "${PELIKON_CURL_SOURCE}"
    PREFIX "${prefix}/work"
    INSTALL_DIR "${prefix}"
    CMAKE_ARGS
      ${compiler}
      # Small rather than fast: it makes a handful of requests a minute, and its pages count
      # in the program's memory.
      -DCMAKE_BUILD_TYPE=MinSizeRel
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_INSTALL_LIBDIR=lib
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON
      # Hardened as the program it is built into (CMakeLists.txt).
      "-DCMAKE_C_FLAGS=${PELIKON_HARDENING_C_FLAGS}"
      -DBUILD_SHARED_LIBS=OFF
      -DBUILD_CURL_EXE=OFF
      -DBUILD_TESTING=OFF
      -DHTTP_ONLY=ON
      -DCURL_DISABLE_LDAP=ON
      -DCURL_ENABLE_SSL=OFF
      -DCURL_USE_OPENSSL=OFF
      -DCURL_USE_LIBSSH2=OFF
      -DCURL_USE_GSSAPI=OFF
      -DUSE_LIBIDN2=OFF
      -DUSE_NGHTTP2=OFF
      -DCURL_ZLIB=OFF
      -DCURL_BROTLI=OFF
      -DCURL_ZSTD=OFF
      -DENABLE_ARES=OFF
      -DENABLE_THREADED_RESOLVER=ON
      # Nothing of these is asked for: forms, alternative services, DNS over HTTPS, option
      # lookup by name.
      -DCURL_DISABLE_MIME=ON
      -DCURL_DISABLE_ALTSVC=ON
      -DCURL_DISABLE_DOH=ON
      -DCURL_DISABLE_GETOPTIONS=ON
      -DCURL_CA_BUNDLE=none
      -DCURL_CA_PATH=none
    BUILD_BYPRODUCTS "${library}"
    UPDATE_DISCONNECTED ON
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_INSTALL ON
    LOG_OUTPUT_ON_FAILURE ON)
  file(MAKE_DIRECTORY "${prefix}/include")
  add_library(pelikon_curl_static STATIC IMPORTED GLOBAL)
  set_target_properties(pelikon_curl_static PROPERTIES
    IMPORTED_LOCATION "${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "CURL_STATICLIB;PELIKON_HTTP_ONLY_CURL")
  add_dependencies(pelikon_curl_static curl_http)
  find_package(Threads REQUIRED)
  target_link_libraries(pelikon_curl INTERFACE pelikon_curl_static Threads::Threads)
  message(STATUS "libcurl: HTTP only, built from ${PELIKON_CURL_SOURCE}")
else()
  find_package(CURL REQUIRED)
  target_link_libraries(pelikon_curl INTERFACE CURL::libcurl)
  message(STATUS "libcurl: the system's")
endif()

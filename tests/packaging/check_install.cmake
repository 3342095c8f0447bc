# Installs the build into a scratch root, laid out under usr/ as the package has it, and checks
# that exactly the expected files arrive (none missing, none stray), and that the compressed
# ones carry neither a file name nor a time stamp, so that a rebuild gives the same package.
#   cmake -DBUILD_DIR=<build> -DROOT=<scratch folder> -DLIBDIR=<lib folder> -P check_install.cmake
if(NOT LIBDIR)
  message(FATAL_ERROR "LIBDIR is required")
endif()
set(id example.pelikon.Pelikon)
set(expected
  bin/pelikon
  bin/pelikon-gateway
  ${LIBDIR}/pelikon/modules/pelikon-gateway-emulator.so
  share/applications/${id}.desktop
  share/bash-completion/completions/pelikon
  share/doc/pelikon/changelog.gz
  share/doc/pelikon/copyright
  share/icons/hicolor/scalable/apps/${id}.svg
  share/man/man1/pelikon-gateway.1.gz
  share/man/man1/pelikon.1.gz
  share/metainfo/${id}.metainfo.xml)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()

file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${ROOT}/usr"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${errors}")
endif()

# Relative to usr/, so that anything installed beside it shows up as ../
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${ROOT}/usr" "${ROOT}/*")
# Lintian's overrides: the gateway emulator's always, the built-in libcurl's with it.
list(APPEND expected share/lintian/overrides/pelikon)
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(stray ${installed})
list(REMOVE_ITEM stray ${expected})
if(missing OR stray)
  list(JOIN missing "\n  " missing)
  list(JOIN stray "\n  " stray)
  message(FATAL_ERROR "Installed files differ.\nMissing:\n  ${missing}\nNot expected:\n  ${stray}")
endif()

# gzip header: magic 1f8b, method, flags (bit 3: a file name follows), four bytes of time.
foreach(file IN LISTS installed)
  if(file MATCHES "\\.gz$")
    file(READ "${ROOT}/usr/${file}" header LIMIT 8 HEX)
    string(SUBSTRING "${header}" 6 2 flags)
    string(SUBSTRING "${header}" 8 8 time)
    math(EXPR name_flag "0x${flags} & 8")
    if(NOT header MATCHES "^1f8b08" OR NOT name_flag EQUAL 0 OR NOT time STREQUAL "00000000")
      message(FATAL_ERROR "${file}: not compressed with gzip -n (header ${header})")
    endif()
  endif()
endforeach()

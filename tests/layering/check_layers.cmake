# Fails when an include runs back up the layers:
#   src/base and every src/*/core  - nothing from widgets/, */ui/ or app/, no Qt Widgets header
#   src/base                       - nothing from the subsystems either
#   src/widgets                    - nothing from the subsystems or app/
#   src/program (the program core) - no widgets either, and nothing from app/ or cli/
#   src/cli (the command line)     - no widgets: nothing from widgets/, */ui/, Qt Widgets
#   everything outside src/app     - nothing from app/
#   everything outside src/app     - nothing from cli/ (the program's start hands over to it)
#   below src/program              - nothing from program/ (the core sits on the subsystems)
#   src below src/program          - nothing from the gateway emulator (a tool: tests and demo)
# Run: cmake -DSOURCE_DIR=<tree> -DQT_WIDGETS_DIR=<.../QtWidgets> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT QT_WIDGETS_DIR)
  message(FATAL_ERROR "SOURCE_DIR and QT_WIDGETS_DIR are required")
endif()

# The Qt Widgets module's own header names (QWidget, QDialog, qwidget.h, ...).
file(GLOB widget_headers RELATIVE ${QT_WIDGETS_DIR} ${QT_WIDGETS_DIR}/*)
list(REMOVE_ITEM widget_headers QtWidgets QtWidgetsDepends QtWidgetsVersion qtwidgetsversion.h)
if(NOT widget_headers)
  message(FATAL_ERROR "No Qt Widgets headers under ${QT_WIDGETS_DIR}")
endif()

set(violations "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(widget_free FALSE)
  if(file MATCHES "^src/base/" OR file MATCHES "^src/[^/]+/core/" OR file MATCHES "^src/cli/"
     OR file MATCHES "^src/program/")
    set(widget_free TRUE)
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" target "${line}")
    set(why "")
    if(NOT file MATCHES "^src/app/" AND target MATCHES "^app/")
      set(why "only the program shell includes app/")
    elseif(NOT file MATCHES "^src/app/" AND target MATCHES "^cli/" AND NOT file MATCHES "^src/cli/")
      set(why "only the program's start includes the command line")
    elseif(widget_free AND (target MATCHES "^widgets/" OR target MATCHES "^[^/]+/ui/"))
      set(why "widget-free code includes a window header")
    elseif(widget_free)
      string(REGEX REPLACE "^QtWidgets/" "" bare "${target}")
      if(bare IN_LIST widget_headers)
        set(why "widget-free code includes Qt Widgets")
      endif()
    endif()
    if(NOT why)
      if(file MATCHES "^src/base/" AND target MATCHES "^(gateway|messaging|contacts|widgets)/")
        set(why "the ground includes a layer above it")
      elseif(file MATCHES "^src/widgets/" AND target MATCHES "^(gateway|messaging|contacts)/")
        set(why "the window helpers include a subsystem")
      elseif(file MATCHES "^src/(base|widgets|gateway|messaging|contacts)/"
             AND target MATCHES "^program/")
        set(why "a layer below the program core includes it")
      elseif(file MATCHES "^src/(base|widgets|gateway|messaging|contacts)/"
             AND target MATCHES "^gateway-emulator/")
        set(why "only the program core's demo and those above include the gateway emulator")
      endif()
    endif()
    if(why)
      string(APPEND violations "  ${file}: #include ${target} (${why})\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that run back up the layers:\n${violations}")
endif()
list(LENGTH sources count)
message(STATUS "Layering holds over ${count} files")

# Runs a command that reports its findings on the standard error (as `man --warnings` does,
# with exit status 0 either way) and fails when it exits non-zero or writes anything there.
#   cmake -P run_quiet.cmake -- COMMAND [ARGS...]
set(command "")
set(collecting OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(collecting)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(collecting ON)
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${command}\nexit status ${status}\n${errors}")
endif()

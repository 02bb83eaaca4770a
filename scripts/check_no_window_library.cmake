# Fails when a program loads a window library: Qt Gui or Qt Widgets among the shared libraries
# that the dynamic loader gives it (ldd lists the whole tree, not only the direct ones).
# Run: cmake -DPROGRAM=<executable> -P check_no_window_library.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "PROGRAM is not set or not found: ${PROGRAM}")
endif()
find_program(LDD ldd REQUIRED)
execute_process(COMMAND ${LDD} ${PROGRAM} OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${rc}): ${errors}")
endif()
if(NOT listed MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd lists no Qt Core for ${PROGRAM}, so it reads nothing here:\n${listed}")
endif()

set(found "")
foreach(lib libQt6Gui libQt6Widgets)
  string(REGEX MATCH "${lib}\\.so[^ \t\n]*" hit "${listed}")
  if(hit)
    list(APPEND found ${hit})
  endif()
endforeach()
if(found)
  list(JOIN found " " found)
  message(FATAL_ERROR "${PROGRAM} loads window libraries: ${found}")
endif()
message(STATUS "${PROGRAM} loads no window library")

# Runs a program and checks its transcript: exit status 0, and standard output
# equal to the expected file whatever the line end (Windows writes \r\n).
#   cmake -DEXPECTED=file -DOUTPUT=file -P check_transcript.cmake -- [emulator...] program
set(command)
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator ON)
  endif()
endforeach()
if(NOT command OR NOT EXPECTED OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DEXPECTED=file -DOUTPUT=file -P "
                      "check_transcript.cmake -- [emulator...] program")
endif()

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${command} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  list(JOIN command " " shown)
  message(FATAL_ERROR "exit status ${status}, not 0: ${shown}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol
                        ${EXPECTED} ${OUTPUT} RESULT_VARIABLE differ)
if(NOT differ STREQUAL "0")
  message(FATAL_ERROR "standard output (${OUTPUT}) differs from ${EXPECTED}")
endif()
message(STATUS "exit status 0, and standard output as ${EXPECTED}")

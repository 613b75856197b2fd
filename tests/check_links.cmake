# Fails, naming each, where a design's program or library links a shared
# piece: the menu or a kit, directly or through what it links. LINKS holds
# one line per target, "TARGET: LIBRARY...", as configure found them.
#   cmake -DLINKS=file -DSHARED="brew_menu;DESIGN_kit..." -P check_links.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT LINKS OR NOT SHARED)
  message(FATAL_ERROR "usage: cmake -DLINKS=file -DSHARED=targets -P "
                      "check_links.cmake")
endif()
file(STRINGS ${LINKS} lines)
set(found)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ":.*" "" target "${line}")
  string(REGEX REPLACE "^[^:]*: *" "" linked "${line}")
  separate_arguments(linked)
  foreach(library IN LISTS linked)
    if(library IN_LIST SHARED)
      string(APPEND found "\n  ${target} links ${library}")
    endif()
  endforeach()
endforeach()
list(LENGTH lines checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "${LINKS} names no target")
endif()
if(found)
  message(FATAL_ERROR "the programs share no code, yet:${found}")
endif()

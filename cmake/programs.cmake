# The designs' programs and what the build files know of them: brew_program
# and its facts, the lists of designs written for C++ code, and
# designs.json.

# Adds a design's program, and says what the tests and the pages know of
# it: its main.cpp linked with the design's library, put in bin/ of the
# build folder, linked fully statically under BREW_STATIC, checked by
# clang-tidy under BREW_CLANG_TIDY, and installed. The program is named
# after its design (the design's folder, in BREW_DESIGNS); the facts are
# kept as its properties, and written to designs.json for the scripts.
#   brew_program(NAME MAIN LIBRARY
#     TRANSCRIPT STEM               it prints tests/expected/STEM.stdout,
#                                   each write ending where STEM.flushes says
#     LINES_BEFORE_ALLOCATING N     the first N lines of that it writes
#                                   before it allocates anything
#     [SIXTH_ORDER]                 it makes the menu's sixth order, which
#                                   its kit's traceSixthOrder builds for the
#                                   sequence diagram
#     FLOOR PROGRAM                 bench/PROGRAM.cpp prints the same bytes
#                                   through std::cout, flushed at the same
#                                   points, and nothing else
#     [WRITE_FLOOR PROGRAM]         bench/PROGRAM.c prints them in one
#                                   write(2), from a static C program
#     ALLOCATIONS_BEYOND_TEXT N [WHAT]  its fifth order allocates N times
#                                   more than its description's text does:
#                                   for WHAT
#     [FASTEST_COST])               its cost is faster than every other
#                                   design's, at every depth both are
#                                   benchmarked at, in every repetition
# Every design also makes the fifth order, and its drink of each depth for
# the benchmarks, which its kit builds (NAME/kit.h).
function(brew_program name main library)
  cmake_parse_arguments(
    PARSE_ARGV 3 fact "SIXTH_ORDER;FASTEST_COST"
    "TRANSCRIPT;LINES_BEFORE_ALLOCATING;FLOOR;WRITE_FLOOR"
    "ALLOCATIONS_BEYOND_TEXT")
  foreach(required IN ITEMS TRANSCRIPT LINES_BEFORE_ALLOCATING FLOOR
                            ALLOCATIONS_BEYOND_TEXT)
    if(NOT DEFINED fact_${required})
      message(FATAL_ERROR "brew_program(${name}): ${required} is missing")
    endif()
  endforeach()
  if(fact_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brew_program(${name}): unknown arguments "
                        "${fact_UNPARSED_ARGUMENTS}")
  endif()
  brew_check_program_files(${name} ${main} "${fact_TRANSCRIPT}" ${fact_FLOOR}
                           "${fact_WRITE_FLOOR}")
  list(POP_FRONT fact_ALLOCATIONS_BEYOND_TEXT beyond_text)
  list(LENGTH fact_ALLOCATIONS_BEYOND_TEXT what)
  if(NOT beyond_text MATCHES "^[0-9]+$" OR what GREATER 1)
    message(FATAL_ERROR "brew_program(${name}): ALLOCATIONS_BEYOND_TEXT takes "
                        "a count and one quoted text")
  endif()
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${library} brew_warnings)
  # Every program side by side in bin/, not each in its design's build
  # folder.
  set_target_properties(
    ${name}
    PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
               BREW_LIBRARY ${library}
               BREW_TRANSCRIPT ${fact_TRANSCRIPT}
               BREW_LINES_BEFORE_ALLOCATING ${fact_LINES_BEFORE_ALLOCATING}
               BREW_SIXTH_ORDER ${fact_SIXTH_ORDER}
               BREW_FLOOR ${fact_FLOOR}
               BREW_WRITE_FLOOR "${fact_WRITE_FLOOR}"
               BREW_ALLOCATIONS_BEYOND_TEXT ${beyond_text}
               BREW_ALLOCATIONS_FOR "${fact_ALLOCATIONS_BEYOND_TEXT}"
               BREW_FASTEST_COST ${fact_FASTEST_COST})
  brew_link_as_program(${name})
  if(BREW_CLANG_TIDY)
    set_target_properties(${name} PROPERTIES CXX_CLANG_TIDY
                                             "${brew_clang_tidy}")
    get_target_property(kind ${library} TYPE)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
      set_target_properties(${library} PROPERTIES CXX_CLANG_TIDY
                                                  "${brew_clang_tidy}")
    endif()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# Links a target as the programs are linked: fully statically under
# BREW_STATIC. The test copies of the programs are linked the same way.
function(brew_link_as_program target)
  if(BREW_STATIC)
    target_link_options(${target} PRIVATE
                        $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-static>)
  endif()
endfunction()

# Writes FILE, for C++ code that enumerates designs: a line BREW_DESIGN(NAME)
# for each design given, in order, to be included where BREW_DESIGN is
# defined (an X-macro list).
#   brew_design_list(FILE DESIGN...)
function(brew_design_list file)
  set(lines "// Written by configure from BREW_DESIGNS (brew_design_list).\n")
  foreach(design IN LISTS ARGN)
    string(APPEND lines "BREW_DESIGN(${design})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${lines}" @ONLY)
endfunction()

# Sets OUT to the designs whose program has the fact PROPERTY (a property
# brew_program set, such as BREW_SIXTH_ORDER).
#   brew_designs_with(OUT PROPERTY)
function(brew_designs_with out property)
  set(found)
  foreach(design IN LISTS BREW_DESIGNS)
    get_target_property(value ${design} ${property})
    if(value)
      list(APPEND found ${design})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes FILE, designs.json: each design's facts, as brew_program was told
# them, for the scripts and the templates.
#   brew_write_designs_json(FILE)
function(brew_write_designs_json file)
  set(entries)
  foreach(design IN LISTS BREW_DESIGNS)
    set(entry "{}")
    foreach(key IN ITEMS TRANSCRIPT FLOOR WRITE_FLOOR ALLOCATIONS_FOR)
      get_target_property(value ${design} BREW_${key})
      brew_json_string(value "${value}")
      string(TOLOWER ${key} member)
      string(JSON entry SET "${entry}" ${member} "${value}")
    endforeach()
    foreach(key IN ITEMS LINES_BEFORE_ALLOCATING ALLOCATIONS_BEYOND_TEXT)
      get_target_property(value ${design} BREW_${key})
      string(TOLOWER ${key} member)
      string(JSON entry SET "${entry}" ${member} "${value}")
    endforeach()
    foreach(key IN ITEMS SIXTH_ORDER FASTEST_COST)
      get_target_property(value ${design} BREW_${key})
      string(TOLOWER ${key} member)
      if(value)
        string(JSON entry SET "${entry}" ${member} true)
      else()
        string(JSON entry SET "${entry}" ${member} false)
      endif()
    endforeach()
    brew_json_string(name ${design})
    string(JSON entry SET "${entry}" name "${name}")
    list(APPEND entries "${entry}")
  endforeach()
  list(JOIN entries ", " entries)
  file(CONFIGURE OUTPUT ${file}
       CONTENT "{\"designs\": [${entries}]}\n" @ONLY)
endfunction()

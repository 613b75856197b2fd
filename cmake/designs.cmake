# What the build files know of a design's folders: the files a listed design
# must have, and where its library's sources and headers are, found once here
# for tests/, bench/, lessons/ and tests/docs/.

# Stops configure, naming each file that DESIGN lacks and what it is for,
# unless it has every one that each design must have: its own folder, its
# unit tests and the adapters that the benchmarks build (README.md, "Add a
# design"). What its program's facts name, brew_check_program_files checks.
#   brew_check_design_files(DESIGN)
function(brew_check_design_files design)
  set(adapters tests/adapters/${design})
  set(required
      "${design}/CMakeLists.txt" "its library and its program (brew_program)"
      "${design}/README.md" "its page, which README.md links and the docs tests check"
      "tests/${design}/CMakeLists.txt" "its unit tests (brew_test)"
      "${adapters}_benchmarks.cpp" "its drink of each depth, which bench/brew_bench times"
      "${adapters}_fifth_order.cpp" "its fifth order, whose instructions and allocations bench/README.md shows")
  brew_require_files("${design}, in BREW_DESIGNS," ${required})
endfunction()

# Stops configure, naming each file that the program NAME lacks of those its
# facts name (brew_program) and what it is for: MAIN, from the current
# folder; the transcript tests/expected/TRANSCRIPT.stdout and .flushes; the
# floor bench/FLOOR.cpp, and bench/WRITE_FLOOR.c if given; its sixth order's
# adapter if SIXTH_ORDER is true.
#   brew_check_program_files(NAME MAIN TRANSCRIPT FLOOR WRITE_FLOOR SIXTH_ORDER)
function(brew_check_program_files name main transcript floor write_floor
         sixth_order)
  cmake_path(ABSOLUTE_PATH main BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
             OUTPUT_VARIABLE main_file)
  cmake_path(RELATIVE_PATH main_file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
  set(needed
      ${main_file} "its program's main"
      tests/expected/${transcript}.stdout
      "the bytes its program prints (TRANSCRIPT), which the program tests compare"
      tests/expected/${transcript}.flushes
      "the line each of its program's writes ends at (TRANSCRIPT)"
      bench/${floor}.cpp
      "the program that prints the same bytes through std::cout (FLOOR)")
  if(write_floor)
    list(APPEND needed bench/${write_floor}.c
         "the static C program that prints them in one write(2) (WRITE_FLOOR)")
  endif()
  if(sixth_order)
    list(APPEND needed tests/adapters/${name}_trace.cpp
         "its sixth order, recorded for its sequence diagram (SIXTH_ORDER)")
  endif()
  brew_require_files("brew_program(${name})" ${needed})
endfunction()

# Stops configure, naming each missing FILE (from the project's root) and
# what it is for, as what WHO lacks.
#   brew_require_files(WHO [FILE WHAT]...)
function(brew_require_files who)
  set(missing)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs file what)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${file})
      string(APPEND missing "\n  ${file}: ${what}")
    endif()
  endwhile()
  if(missing)
    message(FATAL_ERROR "${who} lacks, from the project's root:${missing}\n"
                        "README.md's \"Add a design\" lists what a design "
                        "needs.")
  endif()
endfunction()

# Sets OUT to the full paths of LIBRARY's own compiled sources (its .cpp
# files), for what compiles them again into a target of its own; none for a
# header-only (INTERFACE) library.
#   brew_library_sources(OUT LIBRARY)
function(brew_library_sources out library)
  set(found)
  get_target_property(kind ${library} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    get_target_property(sources ${library} SOURCES)
    get_target_property(folder ${library} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.cpp$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
        list(APPEND found ${source})
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets OUT to the full paths of LIBRARY's headers (its HEADERS file set).
#   brew_library_headers(OUT LIBRARY)
function(brew_library_headers out library)
  set(found)
  get_target_property(headers ${library} HEADER_SET)
  get_target_property(folder ${library} SOURCE_DIR)
  foreach(header IN LISTS headers)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${folder})
    list(APPEND found ${header})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Adds the executable COPY, built from PROGRAM's own sources and linked with
# PROGRAM's libraries: a copy of a program that its caller builds or links
# differently (with the allocation hook, fully static).
#   brew_program_copy(COPY PROGRAM)
function(brew_program_copy copy program)
  get_target_property(sources ${program} SOURCES)
  get_target_property(folder ${program} SOURCE_DIR)
  get_target_property(libraries ${program} LINK_LIBRARIES)
  list(TRANSFORM sources PREPEND ${folder}/)
  add_executable(${copy} ${sources})
  target_link_libraries(${copy} PRIVATE ${libraries})
endfunction()

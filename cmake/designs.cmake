# What the build files know of a design's folders: the files a listed design
# must have, and where its library's sources and headers are, found once here
# for tests/, bench/, lessons/ and tests/docs/.

# Stops configure, naming each file that DESIGN lacks and what it is for,
# unless it has every one that each design must have: its own folder, with
# its kit, and its unit tests (howto/README.md, "Add a design"). What its
# program's facts name, brew_check_program_files checks.
#   brew_check_design_files(DESIGN)
function(brew_check_design_files design)
  set(required
      "${design}/CMakeLists.txt" "its library, its program (brew_program) and its kit (brew_kit)"
      "${design}/README.md" "its page, which README.md links and the docs tests check"
      "${design}/kit.h" "its kit: its drinks for the page, the benchmarks and the docs"
      "tests/${design}/CMakeLists.txt" "its unit tests (brew_test)")
  brew_require_files("${design}, in BREW_DESIGNS," ${required})
endfunction()

# Stops configure, naming each file that the program NAME lacks of those its
# facts name (brew_program) and what it is for: MAIN, from the current
# folder; the transcript tests/expected/TRANSCRIPT.stdout and .flushes; the
# floor bench/FLOOR.cpp, and bench/WRITE_FLOOR.c if given.
#   brew_check_program_files(NAME MAIN TRANSCRIPT FLOOR WRITE_FLOOR)
function(brew_check_program_files name main transcript floor write_floor)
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
                        "howto/README.md's \"Add a design\" lists what a design "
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

# Adds the design's kit, DESIGN_kit (DESIGN is the current folder's name),
# from SOURCE... beside kit.h in the design's folder: how the design makes
# any drink of the menu's steps, in its own way, and asks it, for the page,
# the benchmarks and the docs' tests. It links LIBRARY and the menu, and
# carries no exceptions, as the menu; no design's library or program links
# it, and kit.h is in no library's HEADERS set. Those that compile its
# sources again with their own flags find them with brew_library_sources.
#   brew_kit(LIBRARY SOURCE...)
function(brew_kit library)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME design)
  add_library(${design}_kit STATIC ${ARGN})
  target_link_libraries(${design}_kit PUBLIC ${library} brew_menu
                        PRIVATE brew_warnings)
  target_compile_options(
    ${design}_kit
    PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-fno-exceptions>)
endfunction()

# Sets OUT to every library TARGET links, directly or through the libraries
# it links, by name, with $<LINK_ONLY:...> taken off.
#   brew_linked_libraries(OUT TARGET)
function(brew_linked_libraries out target)
  set(found)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${current} ${property})
      foreach(library IN LISTS linked)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
        if(library AND NOT library IN_LIST found)
          list(APPEND found ${library})
          if(TARGET ${library})
            list(APPEND pending ${library})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes FILE, once configure has read every folder: a line for each
# design's program and library, "TARGET: LIBRARY...", every library it links
# (brew_linked_libraries), for the test that the programs share no code.
#   brew_write_design_links(FILE)
function(brew_write_design_links file)
  set(lines)
  foreach(design IN LISTS BREW_DESIGNS)
    get_target_property(library ${design} BREW_LIBRARY)
    foreach(target IN ITEMS ${design} ${library})
      brew_linked_libraries(linked ${target})
      list(JOIN linked " " linked)
      string(APPEND lines "${target}: ${linked}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()

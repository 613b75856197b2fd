# The lessons, in the order the tables show them, for the native lesson
# tests (lessons/CMakeLists.txt) and the page's lessons (web/lessons/): a
# new lesson's file is named here, and nowhere else.
set(BREW_LESSON_NAMES
    natural_smart_pointer
    delete_through_interface
    dangling_wrapped_drink
    owning_wrapper
    copying_a_drink
    swapped_flag_comments
    condiment_chosen_at_run_time
    milk_twice_by_deduction)

# Sets OUT to the .cpp sources of DESIGN's library (the target its program's
# BREW_LIBRARY names), each from its folder, so that a lesson's program can
# compile them with its own tool; none for a header-only library.
#   brew_lesson_design_sources(OUT DESIGN)
function(brew_lesson_design_sources out design)
  set(sources)
  get_target_property(library ${design} BREW_LIBRARY)
  get_target_property(kind ${library} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    get_target_property(design_sources ${library} SOURCES)
    get_target_property(design_dir ${library} SOURCE_DIR)
    foreach(source IN LISTS design_sources)
      if(source MATCHES "\\.cpp$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${design_dir})
        list(APPEND sources ${source})
      endif()
    endforeach()
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

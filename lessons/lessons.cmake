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

# The compile flags, under GCC and Clang, of a run-time lesson's programs,
# for its native tests (lessons/CMakeLists.txt) and the page's whole native
# reports (web/lessons/): debug information, and no sanitizer but the
# lesson's tool's, since a configuration's own (the asan preset adds UBSan)
# would report first; and ASan's, with sized deallocation, without which
# Clang (every version tried, 13 to 16) never checks the size given to
# delete.
set(BREW_LESSON_PROGRAM_FLAGS -g -fno-sanitize=all)
set(BREW_LESSON_ASAN_FLAGS -fsanitize=address -fno-omit-frame-pointer
                           -fsized-deallocation)

# Sets FILES to the lessons' files and CHECKS to their tests, as
# check_lesson.py lists them from the files: a list of "LESSON TOOL DESIGN
# ..." entries. Configure runs again when a lesson's file changes.
#   brew_lesson_checks(FILES CHECKS)
function(brew_lesson_checks files checks)
  set(lesson_files ${BREW_LESSON_NAMES})
  list(TRANSFORM lesson_files PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/)
  list(TRANSFORM lesson_files APPEND .cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                         ${lesson_files})
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -B
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_lesson.py tests
            ${lesson_files}
    OUTPUT_VARIABLE found
    ERROR_VARIABLE why
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the lessons' tests cannot be read: ${why}")
  endif()
  string(REGEX REPLACE "\n$" "" found "${found}")
  string(REPLACE "\n" ";" found "${found}")
  set(${files} ${lesson_files} PARENT_SCOPE)
  set(${checks} ${found} PARENT_SCOPE)
endfunction()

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

# What the docs' and the tests' Python scripts need of the Python found.

# Sets OUT to whether the Python found can import each module a script
# needs; if not, says in one line what WHAT lacks.
#   brew_python_imports(OUT WHAT [MODULE...])
function(brew_python_imports out what)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "${what} not registered: Python 3 not found")
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  set(missing)
  foreach(module IN LISTS ARGN)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import ${module}"
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      list(APPEND missing ${module})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(STATUS "${what} not registered: ${Python3_EXECUTABLE} cannot "
                   "import ${missing}")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

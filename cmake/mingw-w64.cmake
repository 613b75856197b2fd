# Cross-compiles for 64-bit Windows with MinGW-w64's GCC (Debian's
# g++-mingw-w64-x86-64-posix), and runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The target's headers, libraries and packages from MinGW-w64's root only;
# programs (Wine, the lessons' other compiler) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable linked statically, so that each .exe runs alone: linked the
# usual way, it needs libstdc++-6.dll and libgcc's and winpthread's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine runs the tests: quiet, with a prefix of its own in the build folder,
# which tests/CMakeLists.txt makes and serves.
find_program(BREW_WINE wine DOC "Wine, which runs the Windows tests")
find_program(BREW_WINESERVER wineserver DOC "Wine's server")
if(BREW_WINE AND BREW_WINESERVER)
  set(BREW_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
  set(BREW_WINE_ENVIRONMENT WINEPREFIX=${BREW_WINE_PREFIX} WINEDEBUG=-all)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
                                    ${BREW_WINE_ENVIRONMENT} ${BREW_WINE})
endif()

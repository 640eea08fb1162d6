# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, for std::thread), tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest run the programs through wine, in a wine prefix
# of the build's own: without one, wine quietly makes one in the home folder.
find_program(LISTPAGE_WINE wine REQUIRED)
find_program(LISTPAGE_ENV env REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LISTPAGE_ENV} WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
  ${LISTPAGE_WINE})

# The Windows program and its libraries: mingw-w64 with POSIX threads (package
# g++-mingw-w64-x86-64-posix), which Qt's and the C++ library's threads need.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
# Libraries built for the program live in a prefix of their own, beside the toolchain's.
if(DEFINED ENV{MURMELO_WIN_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{MURMELO_WIN_PREFIX})
endif()

# Cross build for Windows x86-64 with Debian's mingw-w64 compilers (posix
# threads flavour, so std::thread and std::mutex exist); zlib comes from
# libz-mingw-w64-dev. Programs and tests run under Wine (scripts/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OMK_CROSS_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${OMK_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMK_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OMK_CROSS_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OMK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The wrapper runs a program under Wine with the build's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
# The C and C++ run times are linked in, so a test needs no DLL beside it.
set(OMK_STATIC_PROGRAMS ON CACHE BOOL "Link programs statically")

# Cross build for Linux aarch64 with Debian's cross compiler; the arm64
# development packages (dpkg --add-architecture arm64) supply the libraries.
# Programs and tests run through qemu-aarch64-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(OMK_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${OMK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OMK_CROSS_TRIPLE}-g++)

# Headers of the arm64 packages sit in /usr/include beside the host's; their
# libraries in /usr/lib/aarch64-linux-gnu, which the cross compiler searches.
set(CMAKE_FIND_ROOT_PATH /usr/${OMK_CROSS_TRIPLE} /usr/lib/${OMK_CROSS_TRIPLE})
set(CMAKE_LIBRARY_ARCHITECTURE ${OMK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${OMK_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

find_program(OMK_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OMK_QEMU_AARCH64})
# Dynamic aarch64 programs hang at their first thread start under Debian's
# qemu-user 7.2: programs are linked statically.
set(OMK_STATIC_PROGRAMS ON CACHE BOOL "Link programs statically (user-mode emulation)")

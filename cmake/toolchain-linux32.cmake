# 32-bit Linux programs with Debian's i686-linux-gnu cross compiler, run under
# qemu-i386 (works whatever the kernel runs). The C++ and gcc run times are
# linked in; the C library stays shared, because the programs that load the
# plug-in (a shared library with its own libc.so.6 reference) must not hold
# a second, static copy of it (that crashed).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OSTREL_DEPS_TRIPLE i686-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_AR i686-linux-gnu-ar CACHE FILEPATH "")
set(CMAKE_RANLIB i686-linux-gnu-ranlib CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
# Test programs, and the programs the tests start, run through tools/qemu-run
# (the cross C library under qemu-i386), so a kernel that refuses 32-bit code
# runs them too.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/qemu-run")
# No i386 image library: image tokens are off.
set(OSTREL_IMAGE_LIBRARY OFF CACHE BOOL "")

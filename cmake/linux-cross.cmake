# Cross-building for Linux on another processor with Debian's cross compilers
# (g++-TRIPLET), included by the toolchain file of each processor after it set
# SWEET_TRIPLET and SWEET_QEMU. Every executable is linked fully statically,
# so it runs on any Linux of that processor, with glibc or without, and under
# qemu-user without a copy of the target's libraries; programs the build runs
# (test discovery, the tests) go through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${SWEET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SWEET_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${SWEET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The build machine's pkg-config would offer its own libraries (libvterm).
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(SWEET_QEMU_PATH ${SWEET_QEMU} PATHS /usr/bin NO_CACHE)
if(SWEET_QEMU_PATH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SWEET_QEMU_PATH})
endif()

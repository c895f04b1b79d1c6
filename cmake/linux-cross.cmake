# Cross-building for Linux on another processor with Debian's cross compilers
# (TRIPLET-g++): -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DSWEET_ARCH=NAME,
# NAME a line of architectures.txt beside this file, which gives the processor,
# the triplet and the emulator. Every executable is linked fully statically,
# so it runs on any Linux of that processor, with glibc or without, and under
# qemu-user without a copy of the target's libraries; programs the build runs
# (test discovery, the tests) go through qemu-user.
if(NOT SWEET_ARCH)
  message(FATAL_ERROR "linux-cross.cmake: set SWEET_ARCH to a name of ${CMAKE_CURRENT_LIST_DIR}/architectures.txt")
endif()
# The compiler checks run this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SWEET_ARCH)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures.txt sweet_arch_line REGEX "^${SWEET_ARCH}[ \t]")
if(NOT sweet_arch_line)
  message(FATAL_ERROR "linux-cross.cmake: no architecture '${SWEET_ARCH}' in ${CMAKE_CURRENT_LIST_DIR}/architectures.txt")
endif()
string(REGEX REPLACE "[ \t]+" ";" sweet_arch_fields "${sweet_arch_line}")
list(GET sweet_arch_fields 1 CMAKE_SYSTEM_PROCESSOR)
list(GET sweet_arch_fields 2 sweet_triplet)
list(GET sweet_arch_fields 4 sweet_qemu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${sweet_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${sweet_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${sweet_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The build machine's pkg-config would offer its own libraries (libvterm).
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

if(NOT sweet_qemu STREQUAL "-")
  find_program(SWEET_QEMU_PATH ${sweet_qemu} PATHS /usr/bin NO_CACHE)
  if(SWEET_QEMU_PATH)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${SWEET_QEMU_PATH})
  endif()
endif()

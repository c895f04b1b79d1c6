# 64-bit IBM Z Linux (s390x), big-endian, statically linked: built to run the
# tests on a byte order other than the build machine's; see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SWEET_TRIPLET s390x-linux-gnu)
set(SWEET_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

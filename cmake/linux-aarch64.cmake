# 64-bit ARM Linux (arm64), statically linked; see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SWEET_TRIPLET aarch64-linux-gnu)
set(SWEET_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

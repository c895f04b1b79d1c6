# 32-bit ARM Linux, ARMv7 with hardware floating point (armhf), statically
# linked; see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(SWEET_TRIPLET arm-linux-gnueabihf)
set(SWEET_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

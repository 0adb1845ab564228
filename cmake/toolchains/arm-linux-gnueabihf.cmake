# 32-bit ARM with hardware floats (the older phones' armeabi-v7a: 32-bit long
# and pointers, unsigned char) with Debian's cross compiler and the armhf
# multiarch libraries; programs built here run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(PIPA_CROSS_TRIPLE arm-linux-gnueabihf)
set(PIPA_CROSS_QEMU qemu-arm)
# The phones' C library gives stat() 64-bit sizes on 32-bit ARM; glibc does
# only with 64-bit file offsets, and otherwise fails on a file over 2 GiB.
set(CMAKE_C_FLAGS_INIT -D_FILE_OFFSET_BITS=64)
set(CMAKE_CXX_FLAGS_INIT -D_FILE_OFFSET_BITS=64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_multiarch.cmake)

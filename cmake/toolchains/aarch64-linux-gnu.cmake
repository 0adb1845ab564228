# 64-bit ARM (the phones' arm64-v8a) with Debian's cross compiler and the
# arm64 multiarch libraries; programs built here run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PIPA_CROSS_TRIPLE aarch64-linux-gnu)
set(PIPA_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_multiarch.cmake)

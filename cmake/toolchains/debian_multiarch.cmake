# The part every Debian cross build shares; the including file names the
# triple and the emulator. Headers and libraries come from the multiarch
# folders (/usr/lib/<triple>), so no sysroot is set.
set(CMAKE_C_COMPILER ${PIPA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PIPA_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${PIPA_CROSS_TRIPLE})
set(PKG_CONFIG_EXECUTABLE ${PIPA_CROSS_TRIPLE}-pkg-config)
# -L / lets the emulator take the target's loader and libraries from the
# multiarch packages installed on this machine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PIPA_CROSS_QEMU} -L /)

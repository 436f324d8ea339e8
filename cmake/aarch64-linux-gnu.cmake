# Cross-builds 64-bit Arm Linux programs with Debian's cross compiler (package
# g++-aarch64-linux-gnu, which brings the target's C and C++ libraries to link with). The
# programs run under qemu-user (package qemu-user) with the loader and libraries of Debian's
# arm64 packages (libc6:arm64, libgcc-s1:arm64, libstdc++6:arm64), installed beside the
# host's own, as on an arm64 machine. Not with the cross packages' loader (qemu-user's -L):
# it finds the arm64 packages' C library first, another build than its own, and the two hang.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(cross_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${cross_triple}-gcc)  # for GoogleTest, built from its sources
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)

# Libraries and headers come from the cross sysroot, or from Debian's arm64 packages in their
# multiarch directories (libseccomp-dev:arm64); programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple} /)
set(CMAKE_LIBRARY_ARCHITECTURE ${cross_triple})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${cross_triple}/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, the discovery of the GoogleTest cases and the build's own runs of a program (the
# manual page from the tool's help) start the programs through this; the end-to-end tests start
# the checkers through it too.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

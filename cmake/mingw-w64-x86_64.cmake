# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain, in its POSIX-threads variant
# (std::thread and std::mutex need it). Everything is linked statically, the GCC run-time and
# winpthread included, so that the built modules and programs need only the DLLs Windows ships.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_target}-windres)

# Headers and libraries come from the MinGW sysroot (and from wherever CMAKE_PREFIX_PATH points);
# programs, such as JUCE's code generator, are those of the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Large translation units (JUCE's modules) need more sections than the default COFF object allows.
# GCC cannot align stack slots beyond 16 bytes on 64-bit Windows, yet spills AVX registers with
# aligned moves (its bug 54412), which would fault in the engine's AVX2 and AVX-512 renderers: the
# assembler writes every such move as its unaligned form, as fast on aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj -Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj -Wa,-muse-unaligned-vector-move")

set(static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${static_runtime}")

# Release builds leave out the symbol tables.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# JUCE's CMake support is the build machine's (Debian's juce-modules-source), and so is its
# juceaide helper, which the package already declares as an imported program.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package folder")

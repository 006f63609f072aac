# Cross build for 32-bit Windows with Debian's MinGW-w64 compilers:
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# The posix-threads variant is the one whose libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every processor that runs a Windows of this decade has SSE2 (Windows 8 and later demand it);
# without the flag the compiler would stop at the Pentium Pro, and the fast path at its
# portable form.
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")

# Link the compiler's runtime in, so an .exe runs on a bare Windows or Wine without its DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the .exe files under Wine, through a wrapper that keeps a prefix
# in the build folder when the caller has not given one.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh
    --home=${CMAKE_BINARY_DIR})

# Google Benchmark, which Debian has for the host only, is compiled from Debian's source package
# (see bench/wine_bench.sh).
set(benchmark_DIR ${CMAKE_CURRENT_LIST_DIR}/cross/benchmark CACHE PATH "")

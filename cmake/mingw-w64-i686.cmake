# Cross-compiles the Windows programs, 32-bit, with Debian's mingw-w64
# (g++-mingw-w64-i686-posix):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FlpTriple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwW64.cmake)

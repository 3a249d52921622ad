# The same sources for 64-bit Windows (g++-mingw-w64-x86-64-posix), for the
# tests only: where a machine cannot run 32-bit code, Wine runs this build,
# which reads the registry's 32-bit view as the 32-bit programs do.
#   cmake -S . -B build-windows64 -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FlpTriple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwW64.cmake)

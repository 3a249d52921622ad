# What the mingw-w64 toolchain files share; each sets FlpTriple first.
# The -posix compilers, since GCC 12's win32 thread model has no std::thread or
# std::mutex. The C++ run-time, libgcc and winpthreads are linked in, so that
# each program is one .exe that needs no DLL beside it. CTest runs the Windows
# test programs through Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${FlpTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FlpTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${FlpTriple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FlpTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(FLPROTOCOL_WINE NAMES wine)
if(FLPROTOCOL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FLPROTOCOL_WINE})
endif()

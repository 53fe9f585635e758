# Cross-compiling kc32 for Windows with MinGW-w64. The including toolchain file sets
# KC32_MINGW_TRIPLET (i686-w64-mingw32 or x86_64-w64-mingw32) first. The posix thread model
# of the compilers is preferred: the C++ thread support needs it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10)

find_program(CMAKE_CXX_COMPILER NAMES ${KC32_MINGW_TRIPLET}-g++-posix ${KC32_MINGW_TRIPLET}-g++ REQUIRED)
# C for GoogleTest's own build, when the tests are built.
find_program(CMAKE_C_COMPILER NAMES ${KC32_MINGW_TRIPLET}-gcc-posix ${KC32_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KC32_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's own tree only; programs run on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KC32_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# 64-bit Windows (x86_64) with MinGW-w64. Its executables run here under wine64, through the
# project's runner, which CMake uses wherever it runs one (the unit tests' discovery, for one).
set(KC32_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
endif()

# The Windows archive: `cmake --build --preset windows-x64 --target package` (or windows-x86)
# writes kc32-<version>-win64.zip (win32) into build/<preset>/packages, holding kc32.exe and
# kcdump.exe, the README, the licence and the documentation.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
file(GLOB KC32_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${KC32_DOCS} DESTINATION docs)
install(FILES ${CMAKE_SOURCE_DIR}/examples/textutil.s ${CMAKE_SOURCE_DIR}/examples/textstr.inc
        DESTINATION examples)

set(CPACK_PACKAGE_NAME kc32)
set(CPACK_PACKAGE_VENDOR "kc32 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compiler for Kel, the macro language of the Kerbosa Editor")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
include(CPack)

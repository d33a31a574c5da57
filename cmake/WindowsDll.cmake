# sha.dll as Windows hosts expect it: named without the "lib" prefix,
# exporting the C functions under their undecorated names from sha.def,
# with the import library beside it and no runtime DLL of the compiler.
if(NOT WIN32)
  return()
endif()

set(SHA_DEF ${PROJECT_BINARY_DIR}/sha.def)
add_custom_command(OUTPUT ${SHA_DEF}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM}
    -DSTATIC_LIB=$<TARGET_FILE:sha_static>
    -DDEF_IN=${SHA_GENERATED_DIR}/sha.def -DDEF_OUT=${SHA_DEF}
    -P ${PROJECT_SOURCE_DIR}/cmake/filter_def.cmake
  DEPENDS sha_static ${SHA_GENERATED_DIR}/sha.def
    ${PROJECT_SOURCE_DIR}/cmake/filter_def.cmake
  VERBATIM)
target_sources(sha PRIVATE ${SHA_DEF})
set_target_properties(sha PROPERTIES
  PREFIX ""
  IMPORT_PREFIX "lib")
if(MINGW)
  # -static pulls libstdc++, libgcc and winpthread into the DLL.
  target_link_options(sha PRIVATE -static -Wl,--no-undefined)
endif()

# sha.dll as Windows hosts expect it: named without the "lib" prefix,
# exporting the C functions under their undecorated names from sha.def,
# with the import library beside it and no runtime DLL of the compiler.
if(NOT WIN32)
  return()
endif()

target_sources(sha PRIVATE ${PROJECT_SOURCE_DIR}/engine/sha.def)
set_target_properties(sha PROPERTIES
  PREFIX ""
  IMPORT_PREFIX "lib"
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/engine/sha.def)
if(MINGW)
  # --kill-at would strip nothing here (every export is cdecl); it is the
  # .def file that fixes the names. -static pulls libstdc++, libgcc and
  # winpthread into the DLL.
  target_link_options(sha PRIVATE -static -Wl,--no-undefined)
endif()

# The list of exports, read from the SHA_EXPORT declarations of
# include/sha.h, is the one statement of it: everything else that names the
# exports is written from it at configure time, into OUT_DIR:
#   sha_exports.def  SHA_EXPORT_FN(return type, name, (parameter types))
#                    for every export, in the header's order (the replay's
#                    and the golden test's loaders include it);
#   sha.def          the module definition of sha.dll;
#   exports.map      the version script of libsha.so (from
#                    boundary/abi/exports.map.in);
#   sha_exports.txt  the names, one a line (the export tests read it).
# A declaration added to the header reaches all of them at the next build,
# which configures again because the header is a configure dependency.
function(sha_write_export_list header out_dir)
  file(READ ${header} text)
  # Comments may name exports too; only declarations count.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  # Each match ends at the declaration's ";", which the list then drops.
  string(REGEX MATCHALL "SHA_EXPORT[ \t\r\n]+[^;{}#]*;" decls "${text}")
  set(xmacro "")
  set(def "")
  set(names "")
  set(map_names "")
  foreach(decl IN LISTS decls)
    string(REGEX REPLACE "[ \t\r\n]+" " " decl "${decl}")
    if(NOT decl MATCHES
       "^SHA_EXPORT (.*[^A-Za-z0-9_])(sha_[a-z0-9_]+) ?\\((.*)\\) ?$")
      continue()
    endif()
    set(ret "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(params "${CMAKE_MATCH_3}")
    # The calling convention is no part of the return type.
    string(REGEX REPLACE "(^| )SHA_CALLCONV( |$)" " " ret "${ret}")
    string(STRIP "${ret}" ret)
    string(REPLACE " *" "*" ret "${ret}")
    # Each parameter without its name: "const char* account" -> "const char*".
    set(types "")
    string(REPLACE "," ";" params "${params}")
    foreach(param IN LISTS params)
      string(STRIP "${param}" param)
      if(param STREQUAL "void")
        continue()
      endif()
      string(REGEX REPLACE "[ ]*[A-Za-z_][A-Za-z0-9_]*$" "" type "${param}")
      if(type STREQUAL "" OR type MATCHES "^(const|unsigned|signed|struct)$")
        set(type "${param}")
      endif()
      string(REPLACE " *" "*" type "${type}")
      list(APPEND types "${type}")
    endforeach()
    string(REPLACE ";" ", " types "${types}")
    string(APPEND xmacro "SHA_EXPORT_FN(${ret}, ${name}, (${types}))\n")
    string(APPEND def "  ${name}\n")
    string(APPEND names "${name}\n")
    string(APPEND map_names "    ${name};\n")
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "no SHA_EXPORT declarations found in ${header}")
  endif()
  set(note "Written from include/sha.h by cmake/ExportList.cmake")
  file(MAKE_DIRECTORY ${out_dir})
  file(CONFIGURE OUTPUT ${out_dir}/sha_exports.def CONTENT
    "// ${note}: every export, in the header's order.\n${xmacro}" @ONLY)
  file(CONFIGURE OUTPUT ${out_dir}/sha.def CONTENT
    "; ${note}.\n; Exports of sha.dll, undecorated, so hosts find them by their C names.\nLIBRARY sha.dll\nEXPORTS\n${def}" @ONLY)
  file(CONFIGURE OUTPUT ${out_dir}/sha_exports.txt CONTENT "${names}" @ONLY)
  set(SHA_EXPORT_NAMES "${map_names}")
  configure_file(${PROJECT_SOURCE_DIR}/boundary/abi/exports.map.in
    ${out_dir}/exports.map @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
    CMAKE_CONFIGURE_DEPENDS ${header}
    ${PROJECT_SOURCE_DIR}/boundary/abi/exports.map.in)
endfunction()

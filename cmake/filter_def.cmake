# Writes DEF_OUT from DEF_IN, and fails the build when DEF_IN lists a
# function that the objects in STATIC_LIB do not define: a DLL that lacked
# a declared export would load and then fail the host at its first call.
execute_process(COMMAND ${NM} --defined-only -g ${STATIC_LIB}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${STATIC_LIB}")
endif()
file(STRINGS ${DEF_IN} lines)
set(out "")
set(missing "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+(sha_[a-z0-9_]+)")
    set(name ${CMAKE_MATCH_1})
    # i686 objects name C functions with a leading underscore.
    if(symbols MATCHES " T _?${name}\n")
      string(APPEND out "${line}\n")
    else()
      list(APPEND missing ${name})
    endif()
  else()
    string(APPEND out "${line}\n")
  endif()
endforeach()
if(missing)
  string(REPLACE ";" " " missing "${missing}")
  message(FATAL_ERROR "include/sha.h declares functions the library "
    "does not define: ${missing}")
endif()
file(WRITE ${DEF_OUT}.tmp "${out}")
file(COPY_FILE ${DEF_OUT}.tmp ${DEF_OUT} ONLY_IF_DIFFERENT)

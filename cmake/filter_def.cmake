# Writes DEF_OUT: the exports of DEF_IN that the objects in STATIC_LIB
# define, so sha.dll links while some declared functions are still missing;
# the export test names what the DLL lacks.
execute_process(COMMAND ${NM} --defined-only -g ${STATIC_LIB}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${STATIC_LIB}")
endif()
file(STRINGS ${DEF_IN} lines)
set(out "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+(sha_[a-z0-9_]+)")
    # i686 objects name C functions with a leading underscore.
    if(symbols MATCHES " T _?${CMAKE_MATCH_1}\n")
      string(APPEND out "${line}\n")
    endif()
  else()
    string(APPEND out "${line}\n")
  endif()
endforeach()
file(WRITE ${DEF_OUT}.tmp "${out}")
file(COPY_FILE ${DEF_OUT}.tmp ${DEF_OUT} ONLY_IF_DIFFERENT)

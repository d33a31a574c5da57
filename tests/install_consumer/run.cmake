# Installs the build tree into a scratch prefix, then builds and runs the
# consumer against it twice: through find_package(sha) and through
# pkg-config. Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, C_COMPILER,
# C_FLAGS, TOOLCHAIN (may be empty).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(want include/sha.h include/sha_capture.h include/sha_gubun.h
        shaConfig.cmake shaConfigVersion.cmake
        shaTargets.cmake sha.pc libsha.so)
  list(FILTER installed EXCLUDE REGEX "^$")
  set(found FALSE)
  foreach(f ${installed})
    if(f MATCHES "(^|/)${want}$")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "not installed: ${want} (have: ${installed})")
  endif()
endforeach()

set(toolchain_arg)
if(TOOLCHAIN)
  set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
  "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${C_FLAGS}"
  ${toolchain_arg})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${WORK_DIR}/cmake-build/consumer)
message(STATUS "find_package: ${last_output}")

file(GLOB_RECURSE pc_file ${prefix}/*/sha.pc)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
run(${PKG_CONFIG} --cflags sha)
string(STRIP "${last_output}" cflags)
run(${PKG_CONFIG} --libs sha)
string(STRIP "${last_output}" libs)
string(REGEX REPLACE "^-L([^ ]*).*" "\\1" libdir "${libs}")
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
separate_arguments(flags UNIX_COMMAND "${C_FLAGS}")
run(${C_COMPILER} ${flags} -std=c99 -Wall -Werror ${cflags}
  ${SOURCE_DIR}/consumer.c ${libs} -Wl,-rpath,${libdir}
  -o ${WORK_DIR}/consumer-pc)
run(${WORK_DIR}/consumer-pc)
message(STATUS "pkg-config: ${last_output}")

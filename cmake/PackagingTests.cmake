# Tests of what leaves the build: the installed tree and the DLL's exports.

add_test(NAME def_matches_header
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/cross/check_def.sh
          ${PROJECT_SOURCE_DIR}/include/sha.h
          ${SHA_GENERATED_DIR}/sha.def)

if(NOT WIN32)
  # A sanitized library needs a sanitized consumer.
  string(REPLACE ";" " " SHA_CONSUMER_FLAGS "${CMAKE_C_FLAGS} ${SHA_SAN_FLAGS}")
  add_test(NAME install_consumer
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/install_consumer
      -DWORK_DIR=${PROJECT_BINARY_DIR}/install-consumer
      -DC_COMPILER=${CMAKE_C_COMPILER}
      "-DC_FLAGS=${SHA_CONSUMER_FLAGS}"
      -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
      -P ${PROJECT_SOURCE_DIR}/tests/install_consumer/run.cmake)
endif()

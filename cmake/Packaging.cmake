# cmake --install: the library, its header, a CMake package (find_package(sha)
# gives sha::sha) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS sha EXPORT shaTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/sha.h
  ${PROJECT_SOURCE_DIR}/include/sha_capture.h
  ${PROJECT_SOURCE_DIR}/include/sha_gubun.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/sha.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

set(SHA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/sha)
install(EXPORT shaTargets NAMESPACE sha:: DESTINATION ${SHA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/shaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/shaConfig.cmake
  INSTALL_DESTINATION ${SHA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/shaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/shaConfig.cmake
  ${PROJECT_BINARY_DIR}/shaConfigVersion.cmake
  DESTINATION ${SHA_CMAKE_DIR})

# Paths in the .pc file are relative to its own place, so the installed tree
# can be moved.
file(RELATIVE_PATH SHA_PC_TO_PREFIX
  /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" SHA_PC_TO_PREFIX "${SHA_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/sha.pc.in
  ${PROJECT_BINARY_DIR}/sha.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sha.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

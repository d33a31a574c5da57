# Windows x86_64 with mingw-w64. The -posix compilers are the ones whose
# runtime has std::mutex and std::thread. Programs and the DLL link the
# compiler's runtime statically, so they need only the system's own DLLs;
# tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SHA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SHA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SHA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SHA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SHA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# The GoogleTest packages ship no Windows libraries: build them from source.
set(SHA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")

find_program(SHA_WINE wine)
if(SHA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SHA_WINE})
endif()

# Test lists are read when ctest runs, inside the wine the test run starts.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

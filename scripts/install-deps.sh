#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages, when
# it is missing. Without root it names what to install and stops.
# With --cross it also installs the 32-bit and Windows toolchains and wine
# that scripts/test-cross.sh and scripts/dist.sh use; with --browser the
# headless Chromium that the replay page's tests drive (set SHA_CHROMIUM to
# use a browser found elsewhere); with --bench, valgrind for
# scripts/packet-instructions.sh.
set -euo pipefail

# wine32 is an i386 package: the architecture must be enabled first, and the
# wine prefix must only be made once every wine package is in place.
install_cross() {
  local cross=()
  [ -f /usr/src/googletest/CMakeLists.txt ] || cross+=(googletest)
  # Only a link shows the 32-bit runtime is there: without it gcc -m32 may
  # still name a libgcc.a (the 64-bit one) and fail only at link time.
  local probe
  probe=$(mktemp)
  echo 'int main() { return 0; }' |
    g++ -m32 -x c++ - -o "$probe" >/dev/null 2>&1 || cross+=(g++-multilib)
  rm -f "$probe"
  command -v i686-w64-mingw32-g++-posix >/dev/null ||
    cross+=(g++-mingw-w64-i686-posix)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    cross+=(g++-mingw-w64-x86-64-posix)
  command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ] ||
    cross+=(wine64 wine)
  [ -x /usr/lib/wine/wine ] || cross+=(wine32:i386)
  if [ ${#cross[@]} -eq 0 ]; then return 0; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing cross packages: ${cross[*]}" >&2
    echo "install them with: sudo dpkg --add-architecture i386 &&" \
      "sudo apt-get update && sudo apt-get install ${cross[*]}" >&2
    exit 1
  fi
  echo "installing: ${cross[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${cross[@]}" >/dev/null
}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
command -v nm >/dev/null || need+=(binutils)
command -v iconv >/dev/null || need+=(libc-bin)
command -v pkg-config >/dev/null || need+=(pkgconf)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/png.h ] || need+=(libpng-dev)
for arg in "$@"; do
  if [ "$arg" = "--browser" ] && [ -z "${SHA_CHROMIUM:-}" ]; then
    command -v chromium >/dev/null || need+=(chromium)
    # The page names DejaVu Sans; without any font its text stays blank.
    [ -d /usr/share/fonts/truetype/dejavu ] || need+=(fonts-dejavu-core)
  fi
done
# The Python package and its tests run under Debian's own interpreter: the
# first python3 on PATH may be another one that lacks these modules.
py_module() { /usr/bin/python3 -c "import $1" >/dev/null 2>&1; }
[ -x /usr/bin/python3 ] || need+=(python3)
py_module numpy || need+=(python3-numpy)
py_module pandas || need+=(python3-pandas)
py_module matplotlib || need+=(python3-matplotlib)
py_module distributed || need+=(python3-distributed)
py_module pytest || need+=(python3-pytest)
# pip with setuptools and wheel builds the package offline
# (--no-build-isolation); cryptography makes the TLS test's certificates.
py_module pip || need+=(python3-pip)
py_module setuptools || need+=(python3-setuptools)
py_module wheel || need+=(python3-wheel)
py_module cryptography || need+=(python3-cryptography)

if [ ${#need[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${need[*]}" >&2
    echo "install them with: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi
for arg in "$@"; do
  if [ "$arg" = "--cross" ]; then install_cross; fi
  if [ "$arg" = "--bench" ] && ! command -v valgrind >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "missing package: valgrind (sudo apt-get install valgrind)" >&2
      exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq valgrind
  fi
done

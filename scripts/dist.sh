#!/usr/bin/env bash
# Builds the release artefacts of the four targets and collects them in
# dist/<target>/: the library (with the import library and .def file on
# Windows), the headers, the CMake package, the pkg-config file and the
# example host; dist/SHA256SUMS holds a checksum of every file.
# Usage: bash scripts/dist.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --cross

jobs=$(nproc 2>/dev/null || echo 2)
root="$PWD"
rm -rf dist
mkdir -p dist

# target name, toolchain file (empty: the machine's own compiler)
targets=(
  "linux-x86_64:"
  "linux-i686:cmake/linux-i686.cmake"
  "windows-i686:cmake/mingw-i686.cmake"
  "windows-x86_64:cmake/mingw-x86_64.cmake"
)
for t in "${targets[@]}"; do
  name=${t%%:*}
  toolchain=${t#*:}
  build="build/dist-$name"
  echo "=== $name"
  args=(-S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHA_BUILD_TESTS=OFF
    -DSHA_BUILD_BENCH=OFF -DSHA_BUILD_TOOLS=ON)
  [ -z "$toolchain" ] || args+=(-DCMAKE_TOOLCHAIN_FILE="$root/$toolchain")
  cmake "${args[@]}" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" --prefix "dist/$name" --strip >/dev/null
  mkdir -p "dist/$name/bin"
  case "$name" in
    windows-*)
      cp "$build/tools/sha-example.exe" \
        "$build/tools/sha-example-loadlibrary.exe" "dist/$name/bin/" ;;
    *) cp "$build/tools/sha-example" "dist/$name/bin/" ;;
  esac
done

(cd dist && find . -type f ! -name SHA256SUMS | sort | sed 's|^\./||' |
  xargs sha256sum >SHA256SUMS)
echo "=== dist/"
(cd dist && find . -type f -o -type l | sort)

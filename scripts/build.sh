#!/usr/bin/env bash
# Sets up (when needed) and builds everything into build/. Bare arguments are targets; options go to cmake --build.
# FENWIX_BUILD names another build folder (each with its own Wine prefix) so that
# several builds can run side by side.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
BUILD="${FENWIX_BUILD:-$ROOT/build}"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Bare names are targets ("build.sh Fenwix platform_tests"); anything else goes to cmake --build.
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  set -- --target "$@"
fi
cmake --build "$BUILD" "$@"

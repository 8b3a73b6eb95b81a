#!/usr/bin/env bash
# Sets up, builds and runs every test under Xvfb with one persistent wineserver.
# Arguments go to ctest (for example -R platform_tests).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh"
source "$ROOT/scripts/wine-env.sh"
wine_start_server
trap wine_stop_server EXIT
cd "${FENWIX_BUILD:-$ROOT/build}"
# -a picks a free display number; the server lives as long as ctest.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@"

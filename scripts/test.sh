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
# -a picks a free display number. The first Wine program of a session starts Wine's own
# services (device manager, desktop); start them here with their output discarded, or they
# would inherit the first test's output pipe and ctest would wait on it until its timeout.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
  '"$WINE64" cmd /c exit >/dev/null 2>&1; exec ctest --output-on-failure -j"$(nproc)" "$@"' sh "$@"

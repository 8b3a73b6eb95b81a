#!/usr/bin/env bash
# Builds the benchmarks and runs one: scripts/bench.sh NAME [ARGS...] (NAME without "bench_").
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh" bench
source "$ROOT/scripts/wine-env.sh"
wine_start_server
trap wine_stop_server EXIT
name="$1"; shift
exe="${FENWIX_BUILD:-$ROOT/build}/bench/bench_$name.exe"
# Benchmarks that paint need a display; without one, run them on a private Xvfb screen.
if [ -n "${DISPLAY:-}" ]; then
  "$WINE64" "$exe" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '"$WINE64" "$@"' sh "$exe" "$@"
fi

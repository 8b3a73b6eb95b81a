#!/usr/bin/env bash
# Builds the benchmarks and runs one: scripts/bench.sh NAME [ARGS...] (NAME without "bench_").
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh" bench
source "$ROOT/scripts/wine-env.sh"
wine_start_server
name="$1"; shift
"$WINE64" "${FENWIX_BUILD:-$ROOT/build}/bench/bench_$name.exe" "$@"

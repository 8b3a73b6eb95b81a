#!/usr/bin/env bash
# Sets up, builds and runs every test under Xvfb with one persistent wineserver.
# Arguments go to ctest (for example -R platform_tests).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh"
source "$ROOT/scripts/wine-env.sh"
wine_start_server
cd "${FENWIX_BUILD:-$ROOT/build}"

# Tests that need the display's input focus to themselves run in sessions of their own, each an
# X display with a Wine server on a copy of the prefix (scripts/isolated-session.sh reads
# FENWIX_SESSION_DISPLAY_N); tests/CMakeLists.txt says how many.
SESSIONS=$(sed -n 's/^set(FENWIX_SESSIONS \([0-9]*\))$/\1/p' "$ROOT/tests/CMakeLists.txt")
SESSION_PIDS=()
STARTING=()
stop_all() {
  for n in $(seq 1 "${SESSIONS:-0}"); do
    WINEPREFIX="$WINEPREFIX-session$n" "$WINESERVER" -k >/dev/null 2>&1 || true
  done
  [ ${#SESSION_PIDS[@]} -eq 0 ] || kill "${SESSION_PIDS[@]}" >/dev/null 2>&1 || true
  wine_stop_server
}
trap stop_all EXIT
for n in $(seq 1 "${SESSIONS:-0}"); do
  prefix="$WINEPREFIX-session$n"
  if [ ! -f "$prefix/.fenwix-ready" ]; then
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
  fi
  # -displayfd picks a free display number and writes it once the server takes connections.
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  SESSION_PIDS+=($!)
  for _ in $(seq 1 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  display=":$(tr -d '[:space:]' <"$numfile")"
  rm -f "$numfile"
  [ "$display" != ":" ] || { echo "[test] no X display for session $n" >&2; exit 1; }
  export "FENWIX_SESSION_DISPLAY_$n=$display"
  # Its server stays up between tests; its services start now, output discarded (see below).
  (export WINEPREFIX="$prefix" DISPLAY="$display"
   "$WINESERVER" -p >/dev/null 2>&1 &
   "$WINE64" cmd /c exit >/dev/null 2>&1) &
  STARTING+=($!)
done
[ ${#STARTING[@]} -eq 0 ] || wait "${STARTING[@]}" || true

# -a picks a free display number. The first Wine program of a session starts Wine's own
# services (device manager, desktop); start them here with their output discarded, or they
# would inherit the first test's output pipe and ctest would wait on it until its timeout.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
  '"$WINE64" cmd /c exit >/dev/null 2>&1; exec ctest --output-on-failure -j"$(nproc)" "$@"' sh "$@"

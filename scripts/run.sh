#!/usr/bin/env bash
# Sets up, builds and starts Fenwix under Wine with the files given.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh" Fenwix
source "$ROOT/scripts/wine-env.sh"
wine_start_server
args=()
for f in "$@"; do
  # Wine maps the Unix root to Z:, so absolute Unix paths become Z:\... paths.
  case "$f" in
    /*) args+=("Z:$(printf '%s' "$f" | tr / '\\')") ;;
    *)  args+=("Z:$(printf '%s' "$PWD/$f" | tr / '\\')") ;;
  esac
done
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: starting Fenwix under Xvfb." >&2
  exec xvfb-run -a "$WINE64" "${FENWIX_BUILD:-$ROOT/build}/bin/Fenwix.exe" "${args[@]}"
fi
exec "$WINE64" "${FENWIX_BUILD:-$ROOT/build}/bin/Fenwix.exe" "${args[@]}"

#!/usr/bin/env bash
# Sets up, builds and starts Fenwix under Wine with the files given.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh" Fenwix
source "$ROOT/scripts/wine-env.sh"
wine_start_server
# The build output runs as an installed copy, with its settings in the user's application-data
# folder of the prefix. As an installer would, give that folder the shipped syntax, language and spelling
# files, refreshed at every start; the user's own ones live in their "User defined" folders.
BIN="${FENWIX_BUILD:-$ROOT/build}/bin"
SETTINGS="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Fenwix"
mkdir -p "$SETTINGS"
for d in Syntax Language Spell; do
  if [ -d "$BIN/$d" ]; then cp -r "$BIN/$d" "$SETTINGS/"; fi
done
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
  exec xvfb-run -a "$WINE64" "$BIN/Fenwix.exe" "${args[@]}"
fi
exec "$WINE64" "$BIN/Fenwix.exe" "${args[@]}"

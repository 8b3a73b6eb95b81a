# Sourced by the scripts that run programs under Wine: a project-local prefix, no debug noise,
# a pinned locale, and one persistent wineserver so each program starts in a fraction of a second.
ROOT="${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${FENWIX_BUILD:-$ROOT/build}/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d;winemenubuilder.exe=d"
export LANG=en_US.UTF-8 LC_ALL=C.UTF-8
export WINE64=/usr/lib/wine/wine64
# Debian's wine64 keeps its server beside the loader, not on PATH.
export WINESERVER=/usr/lib/wine/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

wine_start_server() {
  mkdir -p "$WINEPREFIX"
  # The registry files appear only when the server exits, so a marker tells a finished prefix.
  if [ ! -f "$WINEPREFIX/.fenwix-ready" ]; then
    echo "[wine] creating the prefix in $WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1 || true
    # Let that server end: it holds a desktop made without a display, on which every
    # top-level window of a later program would fail to be created.
    "$WINESERVER" -w >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.fenwix-ready"
  fi
  "$WINESERVER" -p >/dev/null 2>&1 &
  disown || true
}

wine_stop_server() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
}

# Sourced by the scripts that run programs under Wine: a project-local prefix, no debug noise,
# a pinned locale, and one persistent wineserver so each program starts in a fraction of a second.
ROOT="${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${FENWIX_BUILD:-$ROOT/build}/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=d;winemenubuilder.exe=d"
export LANG=en_US.UTF-8 LC_ALL=C.UTF-8
export WINE64=/usr/lib/wine/wine64

wine_start_server() {
  mkdir -p "$WINEPREFIX"
  # The registry files appear only when the server exits, so a marker tells a finished prefix.
  if [ ! -f "$WINEPREFIX/.fenwix-ready" ]; then
    echo "[wine] creating the prefix in $WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.fenwix-ready"
  fi
  wineserver -p >/dev/null 2>&1 &
  disown || true
}

wine_stop_server() {
  wineserver -k >/dev/null 2>&1 || true
}

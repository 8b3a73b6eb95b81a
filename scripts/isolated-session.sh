#!/bin/sh
# isolated-session.sh N PROGRAM ARGS...: runs a test program in session N, one of the X displays
# with a Wine server of its own that scripts/test.sh starts for tests needing the display's input
# focus to themselves (real keys typed through xdotool, a window that must stay active). Apart
# from the other tests, such a test need not wait until they are all done.
# Without that session (ctest run by hand) the program runs where the other tests do and
# FENWIX_REAL_KEYS stays unset, so the real-key tests skip themselves.
session=$1
shift
eval "display=\${FENWIX_SESSION_DISPLAY_$session:-}"
if [ -n "$display" ]; then
  export DISPLAY="$display" WINEPREFIX="$WINEPREFIX-session$session" FENWIX_REAL_KEYS=1
fi
exec sh "$(dirname "$0")/run-test.sh" "$@"

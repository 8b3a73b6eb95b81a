#!/bin/sh
# run-test.sh PROGRAM ARGS...: runs a test program under Wine with its output going to a file,
# printed once the program ends. A Wine service process that the program happens to start (the
# desktop, the device manager) keeps the output handles it was given: were they ctest's pipe,
# ctest would wait on it after the program ended, until the test's time limit.
# The program ends itself before that limit when a test hangs (tests/TestMain.cpp), so what it
# printed is never lost.
out=$(mktemp "${TMPDIR:-/tmp}/fenwix-test.XXXXXX")
"${WINE64:-/usr/lib/wine/wine64}" "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc

#!/usr/bin/env bash
# The desktop backend's tests (PROGRAM, desktop_tests.exe) under Wine, on an
# Xvfb display of their own: on a screen of 96 dots per inch, then of 144.
# The resolution is Wine's LogPixels setting, which takes effect when the
# Wine server starts again; the 96 of a new prefix is put back at the end.
#   desktop-test.sh PROGRAM
# Without Xvfb the test is skipped (exit 77), except under CI, where that
# fails.
set -euo pipefail
Program=$1

if ! command -v Xvfb >/dev/null; then
    echo "desktop tests skipped: Xvfb not installed (package xvfb)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi

Key='HKCU\Control Panel\Desktop'
screen_dpi() {
    wine reg add "$Key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    wineserver -k 2>/dev/null || true
    wineserver -w
}

# A display of the tests' own, which Xvfb picks and names on descriptor 3.
Work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$Work/display" 2>"$Work/xvfb.log" &
Server=$!
trap 'kill "$Server" 2>/dev/null || true; screen_dpi 96; rm -rf "$Work"' EXIT
until [ -s "$Work/display" ]; do
    kill -0 "$Server" 2>/dev/null || { echo "desktop tests: Xvfb did not start"; cat "$Work/xvfb.log"; exit 1; }
    sleep 0.1
done
DISPLAY=":$(cat "$Work/display")"
export DISPLAY

Failed=0
for Dpi in 96 144; do
    echo "desktop tests: a screen of $Dpi dots per inch"
    screen_dpi "$Dpi"
    FLP_SCREEN_DPI=$Dpi wine "$Program" || Failed=1
done
exit "$Failed"

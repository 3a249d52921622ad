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

for Tool in xvfb-run xauth Xvfb; do
    if ! command -v "$Tool" >/dev/null; then
        echo "desktop tests skipped: $Tool not installed (packages xvfb, xauth)"
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done

Key='HKCU\Control Panel\Desktop'
screen_dpi() {
    wine reg add "$Key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    wineserver -k 2>/dev/null || true
    wineserver -w
}
trap 'screen_dpi 96' EXIT

Failed=0
for Dpi in 96 144; do
    echo "desktop tests: a screen of $Dpi dots per inch"
    screen_dpi "$Dpi"
    FLP_SCREEN_DPI=$Dpi xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        wine "$Program" || Failed=1
done
exit "$Failed"

#!/usr/bin/env bash
# The desktop backend's tests (PROGRAM, desktop_tests.exe) under Wine, in the
# display that with-display.sh gives: on a screen of 96 dots per inch, then
# of 144. The resolution is Wine's LogPixels setting, which takes effect when
# the Wine server starts again; the 96 of a new prefix is put back at the end.
#   desktop-test.sh PROGRAM
set -euo pipefail
Program=$1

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
    FLP_SCREEN_DPI=$Dpi wine "$Program" || Failed=1
done
exit "$Failed"

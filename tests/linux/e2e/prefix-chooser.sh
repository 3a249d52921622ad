#!/usr/bin/env bash
# Drives the prefix chooser and the refusal of a relative WINEPREFIX with the
# real binary in its own Xvfb display, as a person would.
#   prefix-chooser.sh FLPROTOCOL SOURCE_DIR ARTIFACT_DIR
# Exits 77 (skipped) when a tool is missing, unless CI is set.
set -uo pipefail

# shellcheck source=tests/linux/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$@"
require_tools Xvfb xdotool xwininfo
start_display
unset WINEPREFIX

# The chooser, unlike a message box captioned the same, is wider than 500 pixels.
is_chooser() {
    local Width
    Width=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p')
    [ "${Width:-0}" -gt 500 ]
}

# A home with the host in a Lutris and a CrossOver prefix.
Home="$Work/home"
bash "$Source/scripts/make-demo-prefix" "$Home/Games/halvora" >/dev/null
bash "$Source/scripts/make-demo-prefix" "$Home/.cxoffice/Halvora" >/dev/null
First="$Home/Games/halvora/drive_c/Program Files/Halvora/Parmolet.ini"
Second="$Home/.cxoffice/Halvora/drive_c/Program Files/Halvora/Parmolet.ini"
cp "$First" "$Work/original.ini"

scenario "the second prefix chosen and switched"
HOME="$Home" "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Chooser=$(wait_window "FL Protocol"); then
    screenshot "$Chooser" chooser
    is_chooser "$Chooser" || fail "a message box in place of the chooser"
    press "$Chooser" Down
    dismiss "$Chooser" Return
    if Window=$(wait_window "Freshlane Protocol"); then
        switch_with_enter "$Window"
    else
        fail "no window after the choice"
    fi
else
    fail "no chooser"
fi
expect_exit 0
grep -q "Protocol=http" "$Second" || fail "the chosen prefix was not switched"
cmp -s "$First" "$Work/original.ini" || fail "the other prefix changed"

scenario "chooser cancelled"
cp "$Work/original.ini" "$Second"
HOME="$Home" "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Chooser=$(wait_window "FL Protocol"); then
    is_chooser "$Chooser" || fail "a message box in place of the chooser"
    dismiss "$Chooser" Escape
else
    fail "no chooser"
fi
expect_exit 0
xdotool search --name "^Freshlane Protocol\$" >/dev/null && fail "the window opened"
if ! cmp -s "$First" "$Work/original.ini" || ! cmp -s "$Second" "$Work/original.ini"; then
    fail "a file changed"
fi

scenario "relative WINEPREFIX"
HOME="$Home" WINEPREFIX=Games/halvora "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Box=$(wait_window "FL Protocol"); then
    is_chooser "$Box" && fail "the chooser in place of the message box"
    dismiss "$Box" Return
else
    fail "no message box"
fi
expect_exit 1
grep -q 'The Wine prefix "Games/halvora" given in WINEPREFIX is not an absolute path.' \
    "$Work/out.log" || fail "standard error: $(cat "$Work/out.log")"
cmp -s "$First" "$Work/original.ini" || fail "a file changed"

finish

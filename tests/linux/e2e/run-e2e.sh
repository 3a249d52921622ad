#!/usr/bin/env bash
# Drives the real flprotocol binary in its own Xvfb display with keystrokes,
# as a person would, and checks window captions, files and exit codes.
#   run-e2e.sh FLPROTOCOL SOURCE_DIR ARTIFACT_DIR
# Exits 77 (skipped) when a tool is missing, unless CI is set.
# shellcheck disable=SC2119 # start takes a user switch, which none here needs
set -uo pipefail

# shellcheck source=tests/linux/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$@"
require_tools Xvfb xdotool xwininfo
start_display

# The typical run, to http and back to ftp with Enter alone.
scenario "switch to http and back"
new_prefix roundtrip
# The confirmation's picture, for each direction.
confirm_shot() {
    [ "$2" != confirm ] || screenshot "$1" "confirm-$Round"
}
for Round in http ftp; do
    start
    if Window=$(wait_window "Freshlane Protocol"); then
        [ "$Round" = http ] && screenshot "$Window" window-ftp
        [ "$Round" = ftp ] && screenshot "$Window" window-http
        switch_with_enter "$Window" confirm_shot
    else
        fail "no window"
    fi
    expect_exit 0
    if [ "$Round" = http ]; then
        switched_to_http >"$Work/expected.ini"
        cmp -s "$Ini" "$Work/expected.ini" || fail "file after the switch to http: $(od -c "$Ini" | head)"
    else
        cmp -s "$Ini" "$Work/original.ini" || fail "file after the switch back differs from the original"
    fi
done

# A "No" answer writes nothing and leaves the window; a second press still works.
scenario "confirmation refused"
new_prefix refused
start
if Window=$(wait_window "Freshlane Protocol"); then
    press "$Window" Return
    if Box=$(wait_window Confirm); then
        dismiss "$Box" Escape
        cmp -s "$Ini" "$Work/original.ini" || fail "file changed after Esc"
        xdotool search --onlyvisible --name "^Freshlane Protocol\$" >/dev/null || fail "window gone after Esc"
        press "$Window" Return
        Box=$(wait_window Confirm) && dismiss "$Box" alt+n
        cmp -s "$Ini" "$Work/original.ini" || fail "file changed after No"
        press "$Window" Return
        Box=$(wait_window Confirm) && dismiss "$Box" alt+y
        Done=$(wait_window "FL Protocol") && dismiss "$Done" Return
    else
        fail "no confirmation"
    fi
else
    fail "no window"
fi
expect_exit 0
grep -q "Protocol=http" "$Ini" || fail "the second press did not switch"

# No host key: one box captioned with the title, no window, exit 0.
scenario "host not installed"
new_prefix missing
printf 'WINE REGISTRY Version 2\n\n#arch=win64\n' >"$Prefix/system.reg"
start
if Box=$(wait_window "FL Protocol"); then
    screenshot "$Box" not-installed
    xdotool search --name "^Freshlane Protocol\$" >/dev/null && fail "the window opened"
    dismiss "$Box" Return
else
    fail "no message box"
fi
expect_exit 0

# "ServerPath" stored as a number: the Application Error box, exit 1.
scenario "server path of the wrong type"
new_prefix dword
sed -i 's|^"ServerPath"=.*|"ServerPath"=dword:00000005|' "$Prefix/system.reg"
start
if Box=$(wait_window "Application Error"); then
    screenshot "$Box" application-error
    dismiss "$Box" Return
else
    fail "no Application Error box"
fi
expect_exit 1

# Every display set-up that cannot be opened ends in one sentence on standard
# error and exit code 1, never in Qt's abort, with nothing written.
Sentence="flprotocol: the window needs a graphical display, but neither an X display (DISPLAY) nor a Wayland display (WAYLAND_DISPLAY) can be reached; the command line (flprotocol --help) needs none."
new_prefix nodisplay
while IFS='|' read -r Name Settings; do
    scenario "$Name"
    # shellcheck disable=SC2086 # the settings are separate words
    Out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM WINEPREFIX="$Prefix" $Settings \
        timeout 120 "$Binary" 2>&1)
    Code=$?
    [ "$Code" = 1 ] || fail "exit code $Code"
    [ "$Out" = "$Sentence" ] || fail "output: $Out"
    cmp -s "$Ini" "$Work/original.ini" || fail "the file changed"
done <<EOF
no display|
nothing listening on the local display|DISPLAY=:$(($(cat "$Work/display") + 1000))
nothing listening on a remote display|DISPLAY=127.0.0.1:200
a screen the server lacks|DISPLAY=$DISPLAY.4
wayland forced without a compositor|QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
wayland forced beside a working X display|QT_QPA_PLATFORM=wayland DISPLAY=$DISPLAY
a platform Qt does not have|QT_QPA_PLATFORM=nosuchplatform DISPLAY=$DISPLAY
EOF

finish

#!/usr/bin/env bash
# Drives the prefix chooser and the refusal of a relative WINEPREFIX with the
# real binary in its own Xvfb display, as a person would.
#   prefix-chooser.sh FLPROTOCOL SOURCE_DIR ARTIFACT_DIR
# Exits 77 (skipped) when Xvfb or xdotool is missing, unless CI is set.
set -uo pipefail
Binary=$1
Source=$2
Artifacts=$3

for Tool in Xvfb xdotool; do
    if ! command -v "$Tool" >/dev/null; then
        echo "chooser: $Tool is not installed"
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done
mkdir -p "$Artifacts"
Work=$(mktemp -d)
XvfbPid=
cleanup() {
    [ -n "$XvfbPid" ] && kill "$XvfbPid" 2>/dev/null
    rm -rf "$Work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$Work/display" 2>"$Work/xvfb.log" &
XvfbPid=$!
for _ in $(seq 100); do
    [ -s "$Work/display" ] && break
    sleep 0.1
done
[ -s "$Work/display" ] || { echo "chooser: Xvfb did not start"; cat "$Work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$Work/display")"
export XDG_RUNTIME_DIR="$Work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WINEPREFIX

Failures=0
fail() {
    echo "FAIL: $Scenario: $*"
    [ -s "$Work/out.log" ] && sed 's/^/  utility: /' "$Work/out.log" | tail -n 20
    Failures=$((Failures + 1))
}
wait_window() {
    local Id
    for _ in $(seq 100); do
        Id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$Id" ] && { echo "$Id"; return 0; }
        sleep 0.1
    done
    return 1
}
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers "$2"
    sleep 0.3
}
# The chooser, unlike a message box captioned the same, is wider than 500 pixels.
is_chooser() {
    local Width
    Width=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p')
    [ "${Width:-0}" -gt 500 ]
}
expect_exit() {
    for _ in $(seq 100); do
        kill -0 "$Pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$Pid" 2>/dev/null; then
        fail "still running"
        kill "$Pid"
    fi
    wait "$Pid"
    Code=$?
    [ "$Code" = "$1" ] || fail "exit code $Code, expected $1"
}

# A home with the host in a Lutris and a CrossOver prefix.
Home="$Work/home"
bash "$Source/scripts/make-demo-prefix" "$Home/Games/halvora" >/dev/null
bash "$Source/scripts/make-demo-prefix" "$Home/.cxoffice/Halvora" >/dev/null
First="$Home/Games/halvora/drive_c/Program Files/Halvora/Parmolet.ini"
Second="$Home/.cxoffice/Halvora/drive_c/Program Files/Halvora/Parmolet.ini"
cp "$First" "$Work/original.ini"

Scenario="the second prefix chosen and switched"
HOME="$Home" "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Chooser=$(wait_window "FL Protocol"); then
    command -v import >/dev/null && import -window "$Chooser" "$Artifacts/chooser.png" 2>/dev/null
    is_chooser "$Chooser" || fail "a message box in place of the chooser"
    press "$Chooser" Down
    press "$Chooser" Return
    if Window=$(wait_window "Freshlane Protocol"); then
        press "$Window" Return
        Box=$(wait_window Confirm) && press "$Box" Return
        Done=$(wait_window "FL Protocol") && press "$Done" Return
    else
        fail "no window after the choice"
    fi
else
    fail "no chooser"
fi
expect_exit 0
grep -q "Protocol=http" "$Second" || fail "the chosen prefix was not switched"
cmp -s "$First" "$Work/original.ini" || fail "the other prefix changed"

Scenario="chooser cancelled"
cp "$Work/original.ini" "$Second"
HOME="$Home" "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Chooser=$(wait_window "FL Protocol"); then
    is_chooser "$Chooser" || fail "a message box in place of the chooser"
    press "$Chooser" Escape
else
    fail "no chooser"
fi
expect_exit 0
xdotool search --name "^Freshlane Protocol\$" >/dev/null && fail "the window opened"
cmp -s "$First" "$Work/original.ini" && cmp -s "$Second" "$Work/original.ini" ||
    fail "a file changed"

Scenario="relative WINEPREFIX"
HOME="$Home" WINEPREFIX=Games/halvora "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Box=$(wait_window "FL Protocol"); then
    is_chooser "$Box" && fail "the chooser in place of the message box"
    press "$Box" Return
else
    fail "no message box"
fi
expect_exit 1
grep -q 'The Wine prefix "Games/halvora" given in WINEPREFIX is not an absolute path.' \
    "$Work/out.log" || fail "standard error: $(cat "$Work/out.log")"
cmp -s "$First" "$Work/original.ini" || fail "a file changed"

echo "chooser: $Failures failed"
[ "$Failures" = 0 ]

#!/usr/bin/env bash
# Drives the real flprotocol binary in an Xvfb display with a real window
# manager (openbox, started here), as a person would: the boxes stack above
# the stay-on-top window and belong to it, the window stays above another one
# that is activated, its frame is centred, the frame's close button and
# Alt+F4 close it, and a screen reader reads it over AT-SPI.
#   run-wm.sh FLPROTOCOL SOURCE_DIR ARTIFACT_DIR
# Exits 77 (skipped) when a tool is missing, unless CI is set.
set -uo pipefail
Binary=$1
Source=$2
Artifacts=$3/wm

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool openbox xprop xwininfo xmessage dbus-daemon dbus-send
start_display

openbox --sm-disable >"$Work/openbox.log" 2>&1 &
Background+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "e2e: openbox did not start"; cat "$Work/openbox.log"; exit 1; }

hex() { printf '0x%x' "$1"; }

# The managed windows from bottom to top, one id a line.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' | tr -d ' '
}

# Whether window $1 is stacked above window $2.
above() {
    local Order
    Order=$(stacking)
    local Upper Lower
    Upper=$(grep -n -x "$(hex "$1")" <<<"$Order" | cut -d: -f1)
    Lower=$(grep -n -x "$(hex "$2")" <<<"$Order" | cut -d: -f1)
    [ -n "$Upper" ] && [ -n "$Lower" ] && [ "$Upper" -gt "$Lower" ]
}

# A box shown over the window: on top of every window, transient for the
# window, and a screenshot of the screen.
check_box() {
    local Box=$1 Window=$2 Name=$3
    [ "$(stacking | tail -n 1)" = "$(hex "$Box")" ] || fail "$Name is not on top: $(stacking | tr '\n' ' ')"
    above "$Box" "$Window" || fail "$Name is beneath the window"
    xprop -id "$Box" WM_TRANSIENT_FOR | grep -q "# $(hex "$Window")\$" ||
        fail "$Name is not transient for the window: $(xprop -id "$Box" WM_TRANSIENT_FOR)"
    check_centred "$Box"
    screenshot root "$Name"
}

# Frame left, top, width, height of a managed window.
frame_geometry() {
    local Info Extents
    Info=$(xwininfo -id "$1")
    read -r L R T B < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    local X Y W H
    X=$(awk '/Absolute upper-left X/{print $NF}' <<<"$Info")
    Y=$(awk '/Absolute upper-left Y/{print $NF}' <<<"$Info")
    W=$(awk '/Width:/{print $NF}' <<<"$Info")
    H=$(awk '/Height:/{print $NF}' <<<"$Info")
    echo "$((X - L)) $((Y - T)) $((W + L + R)) $((H + T + B)) $T"
}

check_centred() {
    local FX FY FW FH Title
    read -r FX FY FW FH Title < <(frame_geometry "$1")
    local DX=$((2 * FX + FW - 1024)) DY=$((2 * FY + FH - 768))
    [ "${DX#-}" -le 2 ] && [ "${DY#-}" -le 2 ] ||
        fail "frame at $FX,$FY size ${FW}x$FH is not centred on 1024x768"
}

# The typical run under the window manager: the window centred and above an
# activated window, both boxes above it.
Scenario="boxes above the window"
new_prefix boxes
xmessage -geometry 800x700+0+0 "another window" >/dev/null 2>&1 &
Background+=($!)
Other=$(wait_window xmessage) || fail "no other window"
start
if Window=$(wait_window "Freshlane Protocol"); then
    check_centred "$Window"
    screenshot "$Window" window
    xdotool windowactivate --sync "$Other" 2>/dev/null
    sleep 0.3
    [ "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')" = "$(hex "$Other")" ] || fail "the other window was not activated"
    above "$Window" "$Other" || fail "the window went beneath the activated one"
    screenshot root window-above-other
    press "$Window" Return
    if Box=$(wait_window Confirm); then
        check_box "$Box" "$Window" confirm
        press "$Box" Return
        if Done=$(wait_window "FL Protocol"); then
            check_box "$Done" "$Window" success
            press "$Done" Return
        else
            fail "no success box"
        fi
    else
        fail "no confirmation"
    fi
else
    fail "no window"
fi
expect_exit 0
grep -q "Protocol=http" "$Ini" || fail "not switched"
[ "$Failures" = 0 ] && Passed=$((Passed + 1))

# A refused write: the error box above the window, the window stays, Alt+F4
# then closes it. Root writes anything, so the utility runs as nobody then.
Scenario="error box above the window, then Alt+F4"
Before=$Failures
new_prefix error
chmod 0444 "$Ini"
chmod 0555 "$(dirname "$Ini")"
chmod o+x "$Work"
User=()
Built=$Binary
if [ "$(id -u)" = 0 ]; then
    User=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/ XDG_RUNTIME_DIR=)
    # Wine runs a prefix only as its owner: the prefix is nobody's, its files root's.
    chown 65534:65534 "$Prefix"
    # The build folder may sit where nobody cannot reach it: run a copy.
    mkdir -m 755 "$Work/bin"
    cp "$Binary" "$(dirname "$Binary")/flprotocol-window" "$Work/bin/"
    Binary=$Work/bin/flprotocol
fi
start "${User[@]}"
if Window=$(wait_window "Freshlane Protocol"); then
    press "$Window" Return
    Box=$(wait_window Confirm) && press "$Box" Return
    if Error=$(wait_window "FL Protocol"); then
        check_box "$Error" "$Window" error
        press "$Error" Return
        xdotool search --onlyvisible --name "^Freshlane Protocol\$" >/dev/null || fail "window gone after the error"
        press "$Window" alt+F4
    else
        fail "no error box"
    fi
else
    fail "no window"
fi
expect_exit 0
cmp -s "$Ini" "$Work/original.ini" || fail "the file changed"
[ "$Failures" = "$Before" ] && Passed=$((Passed + 1))

Binary=$Built

# The close button at the right end of the frame's title bar.
Scenario="frame close button"
Before=$Failures
new_prefix close
start
if Window=$(wait_window "Freshlane Protocol"); then
    screenshot root window-framed
    read -r FX FY FW _ Title < <(frame_geometry "$Window")
    xdotool mousemove --sync $((FX + FW - Title / 2 - 1)) $((FY + Title / 2)) click 1
    sleep 0.3
else
    fail "no window"
fi
expect_exit 0
cmp -s "$Ini" "$Work/original.ini" || fail "the file changed"
[ "$Failures" = "$Before" ] && Passed=$((Passed + 1))

# The boxes shown before any window exists: centred, and above the window
# that was active when they came.
while IFS='|' read -r Scenario Case Caption Code; do
    Before=$Failures
    new_prefix "$Case"
    [ "$Case" = missing ] && printf 'WINE REGISTRY Version 2\n\n#arch=win64\n' >"$Prefix/system.reg"
    [ "$Case" = dword ] && sed -i 's|^"ServerPath"=.*|"ServerPath"=dword:00000005|' "$Prefix/system.reg"
    xdotool windowactivate --sync "$Other" 2>/dev/null
    start
    if Box=$(wait_window "$Caption"); then
        [ "$(stacking | tail -n 1)" = "$(hex "$Box")" ] || fail "the box is not on top: $(stacking | tr '\n' ' ')"
        check_centred "$Box"
        screenshot root "$Case"
        press "$Box" Return
    else
        fail "no box"
    fi
    expect_exit "$Code"
    [ "$Failures" = "$Before" ] && Passed=$((Passed + 1))
done <<EOF
host not installed|missing|FL Protocol|0
server path of the wrong type|dword|Application Error|1
EOF

# A screen reader's view over AT-SPI, with the session bus and the
# accessibility bus a desktop would have and screen reading switched on.
Scenario="screen reader"
Before=$Failures
if /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
        { read -r A; read -r P; echo "export DBUS_SESSION_BUS_ADDRESS='$A'; Background+=($P)"; })"
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        string:ScreenReaderEnabled variant:boolean:true >/dev/null || fail "no accessibility bus"
    new_prefix reader
    start
    if Window=$(wait_window "Freshlane Protocol"); then
        /usr/bin/python3 "$(dirname "$0")/atspi-check.py" >"$Work/atspi.log" 2>&1 ||
            fail "$(cat "$Work/atspi.log")"
        press "$Window" alt+F4
    else
        fail "no window"
    fi
    expect_exit 0
    [ "$Failures" = "$Before" ] && Passed=$((Passed + 1))
else
    echo "e2e: python3-pyatspi is not installed; no screen reader check"
    [ -n "${CI:-}" ] && fail "python3-pyatspi missing"
fi

echo "e2e: $Passed passed, $Failures failed"
[ "$Failures" = 0 ]

#!/usr/bin/env bash
# Drives the real flprotocol binary in an Xvfb display under each of the
# window managers of the common desktops, as a person would: the window's
# frame is centred, it stays above another window that is activated and has
# the focus, Enter presses its button, the boxes stack above it, belong to it
# and keep out of the taskbar, the taskbar can match the window to its
# desktop entry and shows its icon, and the frame's close button closes it.
# Then, under openbox: a refused write, a slow write (the window is drawn
# again once the box is gone, and shows the busy cursor), a screen reader's
# view over AT-SPI, and the host's file switched by another program while the
# window is open (a save by rename; a second window of the utility), the
# boxes read over AT-SPI; last, the utility in a Wayland session.
#   run-wm.sh FLPROTOCOL SOURCE_DIR ARTIFACT_DIR
# Exits 77 (skipped) when a tool is missing, unless CI is set.
set -uo pipefail

# Each window manager: its name, its command, and where the frame's close
# button sits, as the distance of its middle from the frame's right edge in
# title bar heights (tenths).
WindowManagers="\
mutter|5
kwin|5
xfwm4|5
fluxbox|5
icewm|5
openbox|5"
wm_command() {
    case $1 in
    mutter) exec mutter --x11 --replace --sm-disable ;;
    kwin) exec kwin_x11 --replace ;;
    xfwm4) exec xfwm4 --replace --compositor=off ;;
    fluxbox) exec fluxbox -rc "$Work/fluxbox/init" ;;
    icewm) exec icewm --replace ;;
    openbox) exec openbox --replace --sm-disable ;;
    esac
}

# shellcheck source=tests/linux/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1" "$2" "$3/wm"
require_tools Xvfb xdotool xprop xwininfo xmessage dbus-daemon dbus-send strace compare \
    mutter kwin_x11 xfwm4 fluxbox icewm openbox weston
# The window's drawing is watched over the X server's DAMAGE extension.
if ! /usr/bin/python3 -c 'import Xlib.ext.damage' 2>/dev/null; then
    echo "e2e: python3-xlib is not installed"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi
start_display
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
    { read -r A; read -r P; echo "export DBUS_SESSION_BUS_ADDRESS='$A'; Background+=($P)"; })"
# The window managers' settings go here, never into the user's own.
export HOME=$Work/home XDG_CONFIG_HOME=$Work/home/.config
mkdir -p "$XDG_CONFIG_HOME" "$Work/fluxbox"
# kwin with its Breeze decoration, as Plasma has it.
printf '[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n' >"$XDG_CONFIG_HOME/kwinrc"
# fluxbox without the background it would set through a program of its own.
printf 'session.styleOverlay: %s\n' "$Work/fluxbox/overlay" >"$Work/fluxbox/init"
printf 'background: none\n' >"$Work/fluxbox/overlay"

# The desktop entry as the build configured it from its template.
WmClass=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$(dirname "$Binary")")"/packaging/linux/*.desktop)

hex() { printf '0x%x' "$1"; }

# The active window (xfwm4 adds a second, empty value).
active() {
    xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'
}

# The window manager's check window, once one has started.
wm_check() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p'
}

# Starts window manager $Wm and waits until it has taken over from the one
# before ($1, its check window), then starts the window that the utility
# must stay above.
start_wm() {
    local Before=$1 Check
    wm_command "$Wm" >"$Work/$Wm.log" 2>&1 &
    WmPid=$!
    Background+=("$WmPid")
    for _ in $(seq 150); do
        Check=$(wm_check)
        [ -n "$Check" ] && [ "$Check" != "$Before" ] && xwininfo -id "$Check" >/dev/null 2>&1 && break
        sleep 0.1
    done
    if [ -z "$Check" ] || [ "$Check" = "$Before" ]; then
        fail "$Wm did not start: $(tail -n 5 "$Work/$Wm.log")"
        return 1
    fi
    xmessage -title "another window" -geometry 800x700+0+0 "another window" >/dev/null 2>&1 &
    OtherPid=$!
    Background+=("$OtherPid")
    Other=$(wait_window "another window") || { fail "no other window under $Wm"; return 1; }
}

# Ends the window manager and the other window; one that does not end on
# the signal within five seconds (fluxbox, now and then) is killed.
stop_wm() {
    local P
    kill "$OtherPid" "$WmPid" 2>/dev/null
    for P in "$OtherPid" "$WmPid"; do
        for _ in $(seq 50); do
            kill -0 "$P" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$P" 2>/dev/null
        wait "$P" 2>/dev/null
    done
}

# The frame of window $1: the window's ancestor that is a child of the root.
frame_of() {
    local Window Parent
    Window=$(hex "$1")
    while Parent=$(xwininfo -id "$Window" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [ -n "$Parent" ] && [ "$Parent" != "$Root" ]; do
        Window=$Parent
    done
    echo "$Window"
}
Root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

# The X server's own order of the root's children, top first. Window
# managers that do not update _NET_CLIENT_LIST_STACKING on a raise (fluxbox)
# still restack the frames.
stacking() {
    xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'
}

# Whether window $1's frame is stacked above window $2's.
above() {
    local Order Upper Lower
    Order=$(stacking)
    Upper=$(grep -n -x "$(frame_of "$1")" <<<"$Order" | cut -d: -f1)
    Lower=$(grep -n -x "$(frame_of "$2")" <<<"$Order" | cut -d: -f1)
    [ -n "$Upper" ] && [ -n "$Lower" ] && [ "$Upper" -lt "$Lower" ]
}

# Whether window $1's frame is above the frame of every other managed window.
on_top() {
    local Client
    for Client in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //' | tr ',' ' '); do
        [ "$((Client))" = "$(($1))" ] && continue
        xwininfo -id "$Client" | grep -q 'Map State: IsViewable' || continue
        above "$1" "$Client" || return 1
    done
}

# Frame left, top, width, height of a managed window, and its title bar's
# height.
frame_geometry() {
    local Info L R T B X Y W H
    Info=$(xwininfo -id "$1")
    read -r L R T B < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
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
    # Twice the distance of the centres: within 2 px.
    if [ "${DX#-}" -gt 4 ] || [ "${DY#-}" -gt 4 ]; then
        fail "$2: frame at $FX,$FY size ${FW}x$FH is not centred on 1024x768"
    fi
}

# A box: on top and centred and, with $2 set, above the window $2, transient
# for it and out of the taskbar (a box with no window is the program's only
# entry there).
check_box() {
    local Box=$1 Window=$2 Name=$3
    on_top "$Box" || fail "$Name is not on top: $(stacking | head -n 5 | tr '\n' ' ')"
    if [ -n "$Window" ]; then
        above "$Box" "$Window" || fail "$Name is beneath the window"
        xprop -id "$Box" WM_TRANSIENT_FOR | grep -q "# $(hex "$Window")\$" ||
            fail "$Name is not transient for the window: $(xprop -id "$Box" WM_TRANSIENT_FOR)"
        xprop -id "$Box" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
            fail "$Name has a taskbar entry: $(xprop -id "$Box" _NET_WM_STATE)"
    fi
    check_centred "$Box" "$Name"
    screenshot root "$Wm-$Name"
}

# Box $2 (named $3) of window $1, checked as check_box does.
check_box_above() {
    check_box "$2" "$1" "$3"
}

# What the taskbar needs: the class that the desktop entry names, and an icon.
check_taskbar() {
    xprop -id "$1" WM_CLASS | grep -q "\"$WmClass\"\$" ||
        fail "WM_CLASS $(xprop -id "$1" WM_CLASS) does not match the entry's $WmClass"
    # The icon comes once the utility's message loop runs. The whole property
    # is read: grep -q would leave xprop writing into a closed pipe.
    for _ in $(seq 50); do
        xprop -id "$1" _NET_WM_ICON | grep 'Icon (48 x 48)' >/dev/null && return
        sleep 0.1
    done
    fail "no icon"
}

# The window's own run under each window manager: centred, focused, above an
# activated window, Enter, both boxes, then a second run closed by the
# frame's close button, then the box shown before any window exists.
Check=""
while IFS='|' read -r Wm CloseAt; do
    scenario "$Wm: the window and its boxes"
    if ! start_wm "$Check"; then
        stop_wm
        continue
    fi
    Check=$(wm_check)
    new_prefix "$Wm"
    start
    if Window=$(wait_window "Freshlane Protocol"); then
        check_centred "$Window" window
        check_taskbar "$Window"
        for _ in $(seq 50); do
            [ "$(active)" = "$(hex "$Window")" ] && break
            sleep 0.1
        done
        [ "$(active)" = "$(hex "$Window")" ] || fail "the window has not the focus"
        screenshot root "$Wm-window"
        xdotool windowactivate --sync "$Other" 2>/dev/null
        for _ in $(seq 50); do
            [ "$(active)" = "$(hex "$Other")" ] && break
            sleep 0.1
        done
        above "$Window" "$Other" || fail "the window went beneath the activated one"
        # Activated again, as a click on it would.
        xdotool windowactivate --sync "$Window" 2>/dev/null
        switch_with_enter "$Window" check_box_above "$Window"
    else
        fail "no window"
    fi
    expect_exit 0
    grep -q "Protocol=http" "$Ini" || fail "not switched"

    Scenario="$Wm: the frame's close button"
    new_prefix "$Wm-close"
    start
    if Window=$(wait_window "Freshlane Protocol"); then
        read -r FX FY FW _ Title < <(frame_geometry "$Window")
        xdotool mousemove --sync $((FX + FW - Title * CloseAt / 10)) $((FY + Title / 2)) click 1
    else
        fail "no window"
    fi
    expect_exit 0
    cmp -s "$Ini" "$Work/original.ini" || fail "the file changed"

    # The narrowest box, with no window yet, above the window that was active.
    Scenario="$Wm: host not installed"
    new_prefix "$Wm-missing"
    printf 'WINE REGISTRY Version 2\n\n#arch=win64\n' >"$Prefix/system.reg"
    xdotool windowactivate --sync "$Other" 2>/dev/null
    start
    if Box=$(wait_window "FL Protocol"); then
        check_box "$Box" "" missing
        press "$Box" Return
    else
        fail "no box"
    fi
    expect_exit 0
    [ "$Wm" = openbox ] || stop_wm
done <<<"$WindowManagers"

# Still under openbox, the last above.
Wm=openbox

# A refused write: the error box above the window, the window stays, Alt+F4
# then closes it. Root writes anything, so the utility runs as nobody then.
scenario "error box above the window, then Alt+F4"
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
Binary=$Built

# A slow write, the window program stopped by the tracer at the write's first
# fsync and kept stopped while the test looks: the box is gone and the window
# drawn again where it was, the busy cursor shows over it, and a press and a
# click meanwhile start no second switch.
scenario "slow write"
new_prefix slow
Cursor=("$(command -v python3)" "$(dirname "$0")/cursor.py")
Trace=$Work/slow-write.trace
# LeakSanitizer cannot work under a tracer: the sanitizer build leaves leaks
# to the other runs here. The signal is not injected with --seccomp-bpf.
WINEPREFIX="$Prefix" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -e trace=fsync,fdatasync \
    -e inject=fsync,fdatasync:signal=SIGSTOP:when=1 -o "$Trace" "$Binary" >"$Work/out.log" 2>&1 &
Pid=$!
if Window=$(wait_window "Freshlane Protocol"); then
    read -r FX FY FW FH _ < <(frame_geometry "$Window")
    xdotool mousemove --sync $((FX + FW / 4)) $((FY + FH - 10))
    Idle=$("${Cursor[@]}")
    import -window "$Window" "$Work/before.png"
    cp "$Work/before.png" "$Artifacts/slow-write-before.png"
    press "$Window" Return
    if Box=$(wait_window Confirm); then
        # Watching from before the box goes, so that no event is missed.
        coproc Watch { exec /usr/bin/python3 "$(dirname "$0")/repainted.py" "$Window" "$Box" 2>&1; }
        # shellcheck disable=SC2154 # set by coproc
        WatchOut=${Watch[0]} WatchIn=${Watch[1]} WatchPid=$Watch_PID
        Background+=("$WatchPid")
        Watching=""
        read -r -u "$WatchOut" Ready && [ "$Ready" = ready ] && Watching=y
        [ -n "$Watching" ] || fail "the window cannot be watched: $Ready $(cat <&"$WatchOut")"
        press "$Box" Return
        # The stop: the window program can draw nothing more until it goes on.
        Held=""
        for _ in $(seq "$Limit"); do
            Held=$(sed -n "s/^\([0-9]*\) *--- stopped by SIGSTOP ---\$/\1/p" "$Trace" | head -n 1)
            [ -n "$Held" ] && break
            kill -0 "$Pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -n "$Held" ]; then
            if [ -n "$Watching" ]; then
                echo >&"$WatchIn"
                read -r -u "$WatchOut" Drawn
                [ "$Drawn" = drawn ] || fail "the window is not drawn again once the box is gone: $Drawn"
            fi
            import -window "$Window" "$Work/during.png"
            cp "$Work/during.png" "$Artifacts/slow-write-during.png"
            Changed=$(compare -metric AE -fuzz 20% "$Work/before.png" "$Work/during.png" /dev/null 2>&1)
            # The focus frame's move leaves a few hundred pixels changed at most.
            [ "${Changed%%.*}" -lt 1000 ] 2>/dev/null || fail "the window drawn is not the window ($Changed pixels differ)"
            Busy=$("${Cursor[@]}")
            [ "$Busy" != "$Idle" ] || fail "no busy cursor ($Busy)"
            press "$Window" Return
            xdotool click 1
            kill -CONT "$Held"
        else
            fail "the write was never held"
        fi
        exec {WatchIn}>&-
        wait "$WatchPid" 2>/dev/null
    else
        fail "no confirmation"
    fi
    if Done=$(wait_window "FL Protocol"); then
        press "$Done" Return
    else
        fail "no success box"
    fi
else
    fail "no window"
fi
expect_exit 0
grep -q "Protocol=http" "$Ini" || fail "not switched"

# A screen reader's view over AT-SPI, with the accessibility bus a desktop
# would have and screen reading switched on.
scenario "screen reader"
Reader=""
if /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    Reader=y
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
else
    echo "e2e: python3-pyatspi is not installed; no screen reader check"
    [ -n "${CI:-}" ] && fail "python3-pyatspi missing"
    # Not run, so not passed.
    Scenario=""
fi

# The text of the box that process $1 shows, as a screen reader reads it.
box_text() {
    /usr/bin/python3 "$(dirname "$0")/box-text.py" "$1"
}

# The file as it is on the disk: its inode and its time of change. A write,
# in place or by replacement, changes one of them, even with the same bytes.
file_identity() {
    stat -c '%i %z' "$1"
}

# Confirms the switch in window $1 of process $Pid, which shows ftp: the
# question names http, and the box that follows says that it is done. The
# window then closes and the utility ends with exit code 0.
confirm_switch_to_http() {
    local Box Text
    press "$1" Return
    if Box=$(wait_window Confirm); then
        Text=$(box_text "$Pid")
        [ "$Text" = "Are you sure to change to use http?" ] || fail "the question: $Text"
        press "$Box" Return
        if Box=$(wait_window "FL Protocol"); then
            Text=$(box_text "$Pid")
            press "$Box" Return
            if [ "$Text" != "The protocol is sucessfully changed" ]; then
                fail "the box after Yes: $Text"
                # The window stays after any other box: it is closed.
                wait_gone "$Box"
                press "$1" alt+F4
            fi
        else
            fail "no box after Yes"
        fi
    else
        fail "no confirmation"
    fi
    expect_exit 0
}

# Another program saves the host's file, as editors and configuration tools
# do, by renaming a new file over it, with http in it: the switch to http
# then finds the file already switched and writes nothing.
if [ -n "$Reader" ]; then
    scenario "the host's file replaced by another program, already switched"
    new_prefix replaced
    start
    if Window=$(wait_window "Freshlane Protocol"); then
        { cat "$Ini"; printf 'Protocol=http\r\n'; } >"$Ini.new"
        mv "$Ini.new" "$Ini"
        cp "$Ini" "$Work/theirs.ini"
        Saved=$(file_identity "$Ini")
        confirm_switch_to_http "$Window"
        cmp -s "$Ini" "$Work/theirs.ini" || fail "the file is not the other program's: $(od -c "$Ini" | head)"
        [ "$(file_identity "$Ini")" = "$Saved" ] || fail "the file was written again"
    else
        fail "no window"
        expect_exit 0
    fi
fi

# Two windows of the utility on one prefix: the first switches to http and
# ends; the second, still showing ftp, is confirmed then, and its fresh read
# finds http: it writes nothing.
if [ -n "$Reader" ]; then
    scenario "two windows on one prefix"
    new_prefix two
    start
    First=$Pid
    FirstWindow=$(wait_window "Freshlane Protocol" "$First") || fail "no first window"
    WINEPREFIX="$Prefix" "$Binary" >>"$Work/out.log" 2>&1 &
    Second=$!
    Pid=$Second
    SecondWindow=$(wait_window "Freshlane Protocol" "$Second") || fail "no second window"
    if [ -n "$FirstWindow" ] && [ -n "$SecondWindow" ]; then
        Pid=$First
        confirm_switch_to_http "$FirstWindow"
        switched_to_http >"$Work/expected.ini"
        cmp -s "$Ini" "$Work/expected.ini" || fail "the file after the first switch: $(od -c "$Ini" | head)"
        Saved=$(file_identity "$Ini")
        Pid=$Second
        confirm_switch_to_http "$SecondWindow"
        cmp -s "$Ini" "$Work/expected.ini" || fail "the file after the second switch: $(od -c "$Ini" | head)"
        [ "$(file_identity "$Ini")" = "$Saved" ] || fail "the second window wrote the file again"
    fi
    # Those that never came to their switch.
    for Pid in $First $Second; do
        kill "$Pid" 2>/dev/null && wait "$Pid"
    done
    Pid=
fi

# Wayland. With XWayland there too, the utility runs on X11, where it may
# stay on top and centre itself. With Wayland alone it is a Wayland client
# that draws no title bar of its own, so its surface is just the window: no
# cut caption and no maximise button. Compositors that start here: weston and
# mutter, headless.
wayland_compositor() {
    case $1 in
    weston) exec weston --backend=headless-backend.so --socket="$2" --idle-time=0 --no-config ;;
    mutter) exec mutter --wayland --headless --no-x11 --virtual-monitor 1024x768 --wayland-display "$2" ;;
    esac
}
for Compositor in weston mutter; do
    scenario "$Compositor: Wayland"
    Socket=wayland-$Compositor
    wayland_compositor "$Compositor" "$Socket" >"$Work/$Compositor-wayland.log" 2>&1 &
    Background+=($!)
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$Socket" ] && break
        sleep 0.1
    done
    if [ -S "$XDG_RUNTIME_DIR/$Socket" ]; then
        new_prefix "$Compositor-xwayland"
        WAYLAND_DISPLAY=$Socket start
        if Window=$(wait_window "Freshlane Protocol"); then
            check_centred "$Window" "window beside Wayland"
            press "$Window" alt+F4
        else
            fail "no window on X11 beside Wayland"
        fi
        expect_exit 0

        new_prefix "$Compositor-wayland"
        WINEPREFIX="$Prefix" WAYLAND_DISPLAY=$Socket WAYLAND_DEBUG=1 env -u DISPLAY "$Binary" >"$Work/out.log" 2>&1 &
        Pid=$!
        for _ in $(seq 100); do
            grep -q 'wl_surface@[0-9]*\.commit' "$Work/out.log" && grep -q 'create_buffer(.*, 246, 101,' "$Work/out.log" && break
            sleep 0.1
        done
        grep -q 'xdg_toplevel@[0-9]*\.set_title("Freshlane Protocol")' "$Work/out.log" || fail "no window titled Freshlane Protocol"
        grep -q 'create_buffer(.*, 246, 101,' "$Work/out.log" ||
            fail "the surface is not the window alone: $(grep -o 'create_buffer([^)]*)' "$Work/out.log" | head -n 3)"
        grep -q 'set_max_size(246, 101)' "$Work/out.log" || fail "the window is not of fixed size"
        kill "$Pid"
        wait "$Pid" 2>/dev/null
    else
        fail "$Compositor did not start: $(tail -n 5 "$Work/$Compositor-wayland.log")"
    fi
done

finish

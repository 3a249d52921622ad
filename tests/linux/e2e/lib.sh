# shellcheck shell=bash
# Shared by the end-to-end runs: an Xvfb display of their own, the utility
# started on a sample prefix, windows found by name, keys pressed, exit codes
# checked. Sourced with the run's arguments, the utility, the source folder
# and the folder for the pictures; the caller calls scenario before each
# case and reads Ini and Prefix.
#   . lib.sh FLPROTOCOL SOURCE_DIR ARTIFACT_DIR
# shellcheck disable=SC2154,SC2034 # set and read by the caller
Binary=$1
Source=$2
Artifacts=$3

# Exits 77 (skipped) when a tool is missing, unless CI is set.
require_tools() {
    local Tool
    for Tool in "$@"; do
        if ! command -v "$Tool" >/dev/null; then
            echo "e2e: $Tool is not installed"
            [ -n "${CI:-}" ] && exit 1
            exit 77
        fi
    done
}

mkdir -p "$Artifacts"
Work=$(mktemp -d)
# Processes started in the background, ended on the way out.
Background=()
cleanup() {
    local P
    for P in "${Background[@]}"; do
        kill "$P" 2>/dev/null
    done
    rm -rf "$Work"
}
trap cleanup EXIT

start_display() {
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, refusing a utility that connects just then.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$Work/display" 2>"$Work/xvfb.log" &
    local Server=$!
    Background+=("$Server")
    until [ -s "$Work/display" ]; do
        kill -0 "$Server" 2>/dev/null || { echo "e2e: Xvfb did not start"; cat "$Work/xvfb.log"; exit 1; }
        sleep 0.1
    done
    DISPLAY=":$(cat "$Work/display")"
    export DISPLAY
    export XDG_RUNTIME_DIR="$Work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# The scenarios: scenario NAME ends the one before, which passed when it
# failed nothing, and begins NAME; finish ends the last, tells the count and
# fails when any failed. Setting Scenario alone renames the one running.
Failures=0
Passed=0
Scenario=""
Before=0
end_scenario() {
    [ -n "$Scenario" ] && [ "$Failures" = "$Before" ] && Passed=$((Passed + 1))
    Scenario=""
}
scenario() {
    end_scenario
    Scenario=$1
    Before=$Failures
}
finish() {
    end_scenario
    echo "e2e: $Passed passed, $Failures failed"
    [ "$Failures" = 0 ]
}

fail() {
    echo "FAIL: $Scenario: $*"
    [ -s "$Work/out.log" ] && sed 's/^/  utility: /' "$Work/out.log" | tail -n 20
    Failures=$((Failures + 1))
}

# Waits, as long as the utility runs, for a visible window whose name is
# exactly $1 (and, with $2, of process $2), and prints its id. A run that
# hangs is ended by the test's own time limit; Limit (in tenths of a second)
# only keeps that from happening before the failure is told.
Limit=1200
wait_window() {
    local Id Owner=()
    [ -n "${2:-}" ] && Owner=(--all --pid "$2")
    for _ in $(seq "$Limit"); do
        Id=$(xdotool search --onlyvisible "${Owner[@]}" --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$Id" ] && { echo "$Id"; return 0; }
        [ -n "${Pid:-}" ] && ! kill -0 "$Pid" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}

# Waits until window $1 is no longer shown.
wait_gone() {
    for _ in $(seq "$Limit"); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# Focuses the window and presses a key in it.
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers "$2"
}

# Presses a key that closes window $1, and waits until it has gone, so that
# the next window found by its name is not this one.
dismiss() {
    press "$1" "$2"
    wait_gone "$1" || fail "window $1 still shown after $2"
}

# Switches in window $1 with Enter: the confirmation, then the success box,
# each answered with Enter and gone before the next is looked for. A command
# given after the window is run on each box, with the box and its name
# (confirm, success) after its own words.
switch_with_enter() {
    local Window=$1 Box Done
    shift
    press "$Window" Return
    if Box=$(wait_window Confirm); then
        [ $# -gt 0 ] && "$@" "$Box" confirm
        dismiss "$Box" Return
        if Done=$(wait_window "FL Protocol"); then
            [ $# -gt 0 ] && "$@" "$Done" success
            dismiss "$Done" Return
        else
            fail "no success box"
        fi
    else
        fail "no confirmation"
    fi
}

# Starts the utility on $Prefix; any arguments go before it (a user switch).
start() {
    WINEPREFIX="$Prefix" "$@" "$Binary" >"$Work/out.log" 2>&1 &
    Pid=$!
}

# Waits for the utility to end and checks its exit code.
expect_exit() {
    local Code
    for _ in $(seq "$Limit"); do
        kill -0 "$Pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$Pid" 2>/dev/null; then
        fail "still running"
        kill "$Pid"
    fi
    wait "$Pid"
    Code=$?
    # Ended: wait_window no longer asks after it.
    Pid=
    [ "$Code" = "$1" ] || fail "exit code $Code, expected $1"
}

screenshot() {
    command -v import >/dev/null && import -window "$1" "$Artifacts/$2.png" 2>/dev/null
}

new_prefix() {
    Prefix="$Work/prefix-$1"
    bash "$Source/scripts/make-demo-prefix" "$Prefix" >/dev/null
    Ini="$Prefix/drive_c/Program Files/Halvora/Parmolet.ini"
    cp "$Ini" "$Work/original.ini"
}

# The host's file of a new prefix as the utility leaves it after the switch
# to http: the two keys added at the end of [Freshlane], its last section.
switched_to_http() {
    cat "$Work/original.ini"
    printf 'Protocol=http\r\nInitDir=korvane/oBRX\r\n'
}

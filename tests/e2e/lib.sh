# Shared by the end-to-end runs: an Xvfb display of their own, the utility
# started on a sample prefix, windows found by name, keys pressed, exit codes
# checked. The caller sets Binary, Source and Artifacts before sourcing.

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
    Background+=($!)
    for _ in $(seq 100); do
        [ -s "$Work/display" ] && break
        sleep 0.1
    done
    [ -s "$Work/display" ] || { echo "e2e: Xvfb did not start"; cat "$Work/xvfb.log"; exit 1; }
    export DISPLAY=":$(cat "$Work/display")"
    export XDG_RUNTIME_DIR="$Work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

Failures=0
Passed=0
fail() {
    echo "FAIL: $Scenario: $*"
    [ -s "$Work/out.log" ] && sed 's/^/  utility: /' "$Work/out.log" | tail -n 20
    Failures=$((Failures + 1))
}

# Waits up to ten seconds for a visible window whose name is exactly $1.
wait_window() {
    local Id
    for _ in $(seq 100); do
        Id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$Id" ] && { echo "$Id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Focuses the window and presses a key in it.
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers "$2"
    sleep 0.3
}

# Starts the utility on $Prefix; any arguments go before it (a user switch).
start() {
    WINEPREFIX="$Prefix" "$@" "$Binary" >"$Work/out.log" 2>&1 &
    Pid=$!
}

# Waits for the utility to end and checks its exit code.
expect_exit() {
    local Code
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

screenshot() {
    command -v import >/dev/null && import -window "$1" "$Artifacts/$2.png" 2>/dev/null
}

new_prefix() {
    Prefix="$Work/prefix-$1"
    bash "$Source/scripts/make-demo-prefix" "$Prefix" >/dev/null
    Ini="$Prefix/drive_c/Program Files/Halvora/Parmolet.ini"
    cp "$Ini" "$Work/original.ini"
}
